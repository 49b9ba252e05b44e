// The LV2 editor module as a host loads it, on a virtual X server: it embeds its window in the
// host's, asks the DSP side for the program, reports knob moves as port writes and drawing
// edits as program messages, and follows the host's port values and program without echoing
// them. Run under xvfb-run (the test binary needs DISPLAY).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#undef Bool
#undef None

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>
#include <lv2/ui/ui.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Fixtures.h"

namespace {

// Holds one call of the editor's write function. Format 0 marks the bytes as one plain float, and
// the mapped atom:eventTransfer marks them as a whole atom, header included.
struct Write {
    std::uint32_t port, format;
    std::vector<std::uint8_t> bytes;
};

// Each test gets a fresh editor. The tests feed it through port_event and xdotool, keep it alive
// with idle calls, and then judge it by what record() has collected in writes.
class EditorHost : public ::testing::Test {
protected:
    // A failed ASSERT leaves this method early and the test body is skipped, but TearDown still
    // runs. The handles therefore start as null, and TearDown checks them.
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "run under xvfb-run";
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 640, 640, 0, 0, 0);
        XMapWindow(display, parent);
        // Sends the buffered requests and waits for the server, so that the parent window exists
        // before any other X connection refers to it.
        XSync(display, False);
        const std::string path = std::string(VORNALUX_LV2_BUNDLE) + "/" + Lv2::kUiBinary;
        // RTLD_NOW makes an unresolved symbol fail here, where dlerror() can name it, instead of
        // at the first call in a test.
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(module, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_STREQ(descriptor->URI, Lv2::kUiUri);
        idle = static_cast<const LV2UI_Idle_Interface*>(
            descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idle, nullptr);

        mapFeature = {LV2_URID__map, world().mapFeature()};
        // The feature's data pointer is the window id itself, not the address of a variable
        // holding it.
        parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(parent)};
        idleFeature = {LV2_UI__idleInterface, nullptr};
        const LV2_Feature* features[] = {&mapFeature, &parentFeature, &idleFeature, nullptr};
        // The editor may call record() before instantiate returns, so this and writes must already
        // be usable. The first test relies on that: it finds the program request without a single
        // idle call.
        handle = descriptor->instantiate(descriptor, Lv2::kPluginUri, VORNALUX_LV2_BUNDLE,
                                         &EditorHost::record, this, &widget, features);
        ASSERT_NE(handle, nullptr);
    }

    // The editor goes first because its window is a child of parent. Destroying parent first would
    // take the child window away while the editor still uses it.
    void TearDown() override {
        if (handle != nullptr) descriptor->cleanup(handle);
        if (display != nullptr) {
            XDestroyWindow(display, parent);
            XCloseDisplay(display);
        }
    }

    static void record(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                       const void* buffer) {
        // The bytes are copied because the buffer belongs to the editor and is only good for the
        // length of this call.
        const auto* b = static_cast<const std::uint8_t*>(buffer);
        static_cast<EditorHost*>(controller)->writes.push_back({port, format, {b, b + size}});
    }

    // Serves the window for a while, as a host's idle timer does.
    void idleFor(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            // A non-zero result means the editor considers itself closed. The ASSERT only leaves
            // this helper, and the calling test goes on with the failure recorded.
            ASSERT_EQ(idle->idle(handle), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Runs xdotool on the editor's window while the editor is served, until it has finished
    // and a little after (a slow machine only makes it take longer).
    void pointer(const std::string& actions) {
        // With exec the shell is replaced by xdotool, so pid and the exit status read below are
        // those of xdotool itself.
        const std::string command = "exec xdotool " + actions + " >/dev/null 2>&1";
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and stream buffers
            // copied from the test process, and 127 shows up in the parent as a failed run.
            _exit(127);
        }
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int status = 0;
        // WNOHANG returns 0 while the child still runs. A blocking wait would leave the editor
        // without idle calls, and it has to handle the clicks and drags while they happen.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), limit) << "xdotool did not finish";
            ASSERT_EQ(idle->idle(handle), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool failed";
        // xdotool can end before the editor has handled the last events, so it is served a little
        // longer before the test looks at writes.
        idleFor(std::chrono::milliseconds(300));
    }

    ::Window editorWindow() const {
        return static_cast<::Window>(reinterpret_cast<std::uintptr_t>(widget));
    }

    // The program messages written to the control port: (otype, chunk or empty).
    std::vector<std::pair<LV2_URID, std::vector<unsigned char>>> messages() const {
        // Rebuilt from the whole history at each call, so index 0 stays the request made at
        // start-up and later edits follow it.
        std::vector<std::pair<LV2_URID, std::vector<unsigned char>>> found;
        for (const Write& w : writes) {
            if (w.port != Lv2::kControlPort) continue;
            EXPECT_EQ(w.format, world().map(LV2_ATOM__eventTransfer));
            const auto* object = reinterpret_cast<const LV2_Atom_Object*>(w.bytes.data());
            // Must start as null: lv2_atom_object_get leaves it alone when the key is absent, as
            // in a Get message, and the chunk then stays empty.
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get(object, world().map(LV2_PATCH__value), &value, 0);
            std::vector<unsigned char> chunk;
            if (value != nullptr) {
                const auto* b = static_cast<const unsigned char*>(LV2_ATOM_BODY_CONST(value));
                chunk.assign(b, b + value->size);
            }
            found.emplace_back(object->body.otype, chunk);
        }
        return found;
    }

    std::vector<Write> portWrites() const {
        std::vector<Write> found;
        for (const Write& w : writes) {
            // Parameter ports are numbered from 0 to kNumParams - 1, so this leaves out the
            // messages written to the control port.
            if (w.port < static_cast<std::uint32_t>(kNumParams)) found.push_back(w);
        }
        return found;
    }

    // The notify port's message carrying a program, as the host passes it on.
    void sendProgram(const std::vector<unsigned char>& chunk) {
        // The 256 spare bytes cover the headers, keys and padding around the chunk. A chunk of 100
        // bytes needs 56 bytes of these and 4 of padding, 160 in all.
        std::vector<std::uint8_t> buffer(chunk.size() + 256);
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, world().mapFeature());
        lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_object(&forge, &frame, 0, world().map(LV2_PATCH__Set));
        lv2_atom_forge_key(&forge, world().map(LV2_PATCH__property));
        lv2_atom_forge_urid(&forge, world().map(Lv2::kProgramUri));
        lv2_atom_forge_key(&forge, world().map(LV2_PATCH__value));
        lv2_atom_forge_atom(&forge, static_cast<uint32_t>(chunk.size()),
                            world().map(LV2_ATOM__Chunk));
        lv2_atom_forge_write(&forge, chunk.data(), static_cast<uint32_t>(chunk.size()));
        lv2_atom_forge_pop(&forge, &frame);
        const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer.data());
        // atom->size does not count the atom's own header, so it is added to give the full length
        // of the event.
        descriptor->port_event(handle, Lv2::kNotifyPort, sizeof(LV2_Atom) + atom->size,
                               world().map(LV2_ATOM__eventTransfer), buffer.data());
    }

    Display* display = nullptr;
    ::Window parent = 0;
    void* module = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    LV2_Feature mapFeature{}, parentFeature{}, idleFeature{};
    std::vector<Write> writes;
};

TEST_F(EditorHost, EmbedsItsWindowAndAsksForTheProgram) {
    ASSERT_NE(editorWindow(), 0u);
    XWindowAttributes attributes;
    // The query goes over the test's own connection, so success shows that the window exists on
    // the server and not just inside the editor.
    ASSERT_NE(XGetWindowAttributes(display, editorWindow(), &attributes), 0);
    EXPECT_EQ(attributes.width, 627);
    EXPECT_EQ(attributes.height, 612);
    ::Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, editorWindow(), &root, &up, &children, &count);
    if (children != nullptr) XFree(children);
    EXPECT_EQ(up, parent);
    const auto sent = messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, world().map(LV2_PATCH__Get));
    idleFor(std::chrono::milliseconds(100));
    EXPECT_EQ(messages().size(), 1u) << "nothing changed, nothing sent";
}

TEST_F(EditorHost, FollowsTheHostWithoutEchoingIt) {
    const float cutoff = 0.3f;
    // Format 0 with four bytes is how a host reports a control port's value. The editor must show
    // it without writing it back.
    descriptor->port_event(handle, 28, sizeof cutoff, 0, &cutoff);
    sendProgram(factoryChunk(4));
    idleFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(portWrites().empty());
    EXPECT_EQ(messages().size(), 1u) << "only the first request";
}

TEST_F(EditorHost, ToolbarEditGoesToTheDspSideAsAProgram) {
    const std::vector<unsigned char> chunk = factoryChunk(4);
    // Gives the editor a known program first, so that the one it sends back can be compared with
    // chunk.
    sendProgram(chunk);
    idleFor(std::chrono::milliseconds(50));
    // The saw preset of the toolbar (button 6, left edge 223) on the visible wavetable.
    pointer("mousemove --window " + std::to_string(editorWindow()) + " 231 12 click 1");
    const auto sent = messages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].first, world().map(LV2_PATCH__Set));
    const std::vector<unsigned char>& program = sent[1].second;
    ASSERT_EQ(program.size(), chunk.size());
    EXPECT_NE(program, chunk);
    // With equal parameters and equal length, the difference found above must lie outside the
    // parameter block, which is where an edit of a drawing belongs.
    for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(chunkParam(program, i), chunkParam(chunk, i));
    EXPECT_TRUE(portWrites().empty());
}

TEST_F(EditorHost, KnobDragBecomesPortWrites) {
    // OSC1 Volume's knob at (10, 240): drag it upwards.
    const std::string w = std::to_string(editorWindow());
    // The press lands 12 pixels inside the knob on both axes, and two moves of 20 pixels take y
    // from 252 to 212. The pauses let the idle calls in pointer() handle each step before the
    // next.
    pointer("mousemove --window " + w + " 22 252 mousedown 1 sleep 0.2 mousemove --window " + w +
            " 22 232 sleep 0.2 mousemove --window " + w + " 22 212 sleep 0.2 mouseup 1");
    const auto written = portWrites();
    ASSERT_FALSE(written.empty());
    float last = 0.0f;
    for (const Write& write : written) {
        EXPECT_EQ(write.port, 16u);
        EXPECT_EQ(write.format, 0u);
        ASSERT_EQ(write.bytes.size(), sizeof(float));
        // The last write wins, so after the loop last holds the value where the drag ended.
        std::memcpy(&last, write.bytes.data(), sizeof last);
    }
    EXPECT_GT(last, 0.5f) << "dragged up from the default";
    EXPECT_EQ(messages().size(), 1u) << "a knob is a parameter, not a drawing";
}

}  // namespace
