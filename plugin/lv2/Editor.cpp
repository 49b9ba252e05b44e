/*
 * Shows the plug-in's own editor inside a window of an LV2 host and keeps its program in step with
 * the DSP side. Creation makes a plug-in instance, opens its editor under the host's window and
 * finds the new child window to hand back as the widget. Afterwards parameter moves leave as
 * control port writes, while other program changes are noticed on idle calls by comparing the
 * current chunk with the last one agreed. Port events bring values and programs the other way, and
 * updating that agreed chunk keeps a received program from being sent back.
 */
#include "plugin/lv2/Editor.h"

#include <algorithm>
#include <cstring>

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2_util.h>

#include "plugin/lv2/Ports.h"

// Last: Xlib defines names (Bool) that the LV2 headers use.
#include <X11/Xlib.h>

namespace Lv2 {

namespace {

// The child window that opening the editor made in parent: the one of the editor's size that
// was not there before. 0 when there is none.
::Window findEditorWindow(Display* display, ::Window parent, const std::vector<::Window>& before,
                          int width, int height) {
    ::Window root = 0, up = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    ::Window found = 0;
    // Zero means the query failed, so there is no child list to free.
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        // Skipping the earlier children keeps another window of the same size from being taken for
        // the editor.
        if (std::find(before.begin(), before.end(), children[i]) != before.end()) continue;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.width == width && attributes.height == height) {
            found = children[i];
        }
    }
    // Xlib allocates the list, and it is null when the parent has no children.
    if (children != nullptr) XFree(children);
    return found;
}

std::vector<::Window> childrenOf(Display* display, ::Window parent) {
    ::Window root = 0, up = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    std::vector<::Window> list;
    if (XQueryTree(display, parent, &root, &up, &children, &count) != 0) {
        list.assign(children, children + count);
        if (children != nullptr) XFree(children);
    }
    return list;
}

}  // namespace

Editor* Editor::create(LV2UI_Write_Function write, LV2UI_Controller controller,
                       LV2UI_Widget* widget, const LV2_Feature* const* features) {
    const LV2_URID_Map* map = nullptr;
    LV2_Log_Log* log = nullptr;
    void* parent = nullptr;
    const LV2UI_Resize* resize = nullptr;
    // Each group is a URI, the place for its data and whether it is required; the result is the
    // first required URI not found. Log and resize may be absent and stay null.
    const char* missing =
        lv2_features_query(features, LV2_LOG__log, &log, false, LV2_URID__map, &map, true,
                           LV2_UI__parent, &parent, true, LV2_UI__resize, &resize, false, nullptr);
    LV2_Log_Logger logger{};
    // Set up before the check below so that a missing feature can be reported; without a host log
    // the messages go to stderr.
    lv2_log_logger_init(&logger, const_cast<LV2_URID_Map*>(map), log);
    if (missing != nullptr) {
        lv2_log_error(&logger, "Vornalux editor: the host does not offer %s\n", missing);
        return nullptr;
    }
    std::unique_ptr<Editor> editor;
    try {
        auto plugin = Vst2Instance::create(nullptr);
        if (!plugin) {
            lv2_log_error(&logger, "Vornalux editor: the instance could not be made\n");
            return nullptr;
        }
        plugin->startFromInitialProgram();
        editor.reset(new Editor(*map, write, controller, std::move(plugin)));
    } catch (...) {
        lv2_log_error(&logger, "Vornalux editor: the instance could not be made\n");
        return nullptr;
    }
    editor->logger = logger;

    ERect* rect = nullptr;
    // The size is needed before opening because the window search matches on it. No rectangle
    // gives 0 by 0, which no X window has, so creation then fails.
    editor->plugin->dispatch(effEditGetRect, 0, 0, &rect);
    const int width = rect != nullptr ? rect->right - rect->left : 0;
    const int height = rect != nullptr ? rect->bottom - rect->top : 0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        lv2_log_error(&logger, "Vornalux editor: no X display\n");
        return nullptr;
    }
    const auto parentWindow = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(parent));
    // Must be taken before effEditOpen, or the new window would count as an old one.
    const std::vector<::Window> before = childrenOf(display, parentWindow);
    editor->plugin->dispatch(effEditOpen, 0, 0, parent);
    XSync(display, False);
    const ::Window window = findEditorWindow(display, parentWindow, before, width, height);
    XCloseDisplay(display);
    if (window == 0) {
        lv2_log_error(&logger, "Vornalux editor: the window could not be made\n");
        return nullptr;
    }
    // The destructor sends effEditClose only when this is set.
    editor->open = true;
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<std::uintptr_t>(window));
    if (resize != nullptr) resize->ui_resize(resize->handle, width, height);
    // The DSP side answers with its program on the notify port.
    editor->sendMessage(editor->uris.patchGet, nullptr);
    // Ownership passes to the caller here; on the earlier returns the unique_ptr deletes the
    // editor.
    return editor.release();
}

Editor::Editor(const LV2_URID_Map& map, LV2UI_Write_Function write, LV2UI_Controller controller,
               std::unique_ptr<Vst2Instance> plugin)
    : uris(map), map(map), write(write), controller(controller), plugin(std::move(plugin)) {
    // The starting program counts as already known. With this left empty, the first idle call
    // would see a change and send the instance's initial program over the one the DSP side holds.
    known = currentChunk();
    this->plugin->setListener(this);
}

Editor::~Editor() {
    // Detached first, so that closing the editor cannot call back into an object being destroyed.
    plugin->setListener(nullptr);
    if (open) plugin->dispatch(effEditClose);
}

std::vector<unsigned char> Editor::currentChunk() const {
    std::size_t size = 0;
    const unsigned char* chunk = plugin->programChunk(size);
    // A null chunk becomes an empty vector, which idle never sends.
    return chunk != nullptr ? std::vector<unsigned char>(chunk, chunk + size)
                            : std::vector<unsigned char>{};
}

bool Editor::sameDrawing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    constexpr std::size_t kRoutesOffset = kParamsOffset + sizeof(float) * kNumParams;
    // Compares the bytes on either side of the parameter block, skipping 52 floats of 4 bytes, 208
    // in all. Parameter moves already travel through automate and must not trigger a whole program
    // message. Chunks of unequal or too short size count as different.
    if (a.size() != b.size() || a.size() < kRoutesOffset) return false;
    return std::memcmp(a.data(), b.data(), kParamsOffset) == 0 &&
           std::memcmp(a.data() + kRoutesOffset, b.data() + kRoutesOffset,
                       a.size() - kRoutesOffset) == 0;
}

void Editor::sendMessage(LV2_URID otype, const unsigned char* chunk) {
    // Atoms need 8-byte alignment. Around the chunk go 8 bytes of atom header, 8 of object body,
    // 24 for the property and 16 before the value, 56 in all plus padding, so 256 is ample.
    alignas(8) std::uint8_t buffer[kProgramChunkSize + 256];
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &map);
    lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&forge, &frame, 0, otype);
    lv2_atom_forge_key(&forge, uris.patchProperty);
    lv2_atom_forge_urid(&forge, uris.program);
    // Without a chunk the message names just the program property, which is the form a patchGet
    // request takes.
    if (chunk != nullptr) {
        lv2_atom_forge_key(&forge, uris.patchValue);
        lv2_atom_forge_atom(&forge, kProgramChunkSize, uris.atomChunk);
        lv2_atom_forge_write(&forge, chunk, kProgramChunkSize);
    }
    lv2_atom_forge_pop(&forge, &frame);
    const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer);
    // The atom's size field leaves out its own 8-byte header, so that is added for the transfer.
    write(controller, kControlPort, static_cast<std::uint32_t>(sizeof(LV2_Atom) + atom->size),
          uris.atomEventTransfer, buffer);
}

void Editor::automate(int index, float value) {
    // Numbers from kNumParams up are the audio and message ports, which must not receive a
    // parameter value.
    if (index < 0 || index >= kNumParams) return;
    // Parameter index and port number are the same, and format 0 means a plain float.
    write(controller, static_cast<std::uint32_t>(index), sizeof value, 0, &value);
}

void Editor::portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                       const void* buffer) {
    if (buffer == nullptr) return;
    if (format == 0 && port < static_cast<std::uint32_t>(kNumParams) && size == sizeof(float)) {
        float value = 0.0f;
        std::memcpy(&value, buffer, sizeof value);
        // The host's value: the editor follows it without reporting it back.
        plugin->setParameter(static_cast<int>(port), value);
        return;
    }
    if (format != uris.atomEventTransfer || port != kNotifyPort || size < sizeof(LV2_Atom)) return;
    const auto* atom = static_cast<const LV2_Atom*>(buffer);
    // The body must fit in what was delivered: a stated size of 100 needs at least 108 bytes.
    if (!uris.isObject(atom->type) || sizeof(LV2_Atom) + atom->size > size) return;
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(atom);
    if (object->body.otype != uris.patchSet) return;
    const LV2_Atom* property = nullptr;
    const LV2_Atom* value = nullptr;
    lv2_atom_object_get(object, uris.patchProperty, &property, uris.patchValue, &value, 0);
    // Keys not found leave their pointers null, and each type is checked before the body is read
    // as that type.
    if (property == nullptr || property->type != uris.atomUrid ||
        reinterpret_cast<const LV2_Atom_URID*>(property)->body != uris.program ||
        value == nullptr || value->type != uris.atomChunk || value->size != kProgramChunkSize) {
        return;
    }
    // Read back from the plug-in, so idle compares like with like and does not echo this program.
    // A refused program leaves the old record standing.
    if (plugin->setProgramChunk(LV2_ATOM_BODY_CONST(value), value->size)) known = currentChunk();
}

int Editor::idle() {
    // Runs before the comparison so that edits made during this call go out at once.
    plugin->dispatch(effEditIdle);
    // A drawing edit, a toolbar action or a route change shows as a changed program.
    const std::vector<unsigned char> now = currentChunk();
    // Once sent, the program becomes the known one, so an edit goes out a single time.
    if (!now.empty() && !sameDrawing(now, known)) {
        sendMessage(uris.patchSet, now.data());
        known = now;
    }
    return 0;
}

}  // namespace Lv2
