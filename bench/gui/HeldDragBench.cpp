// What a held, motionless mouse button costs while the editor's modal loops run: the plug-in's
// editor opened by the dispatcher in a window of an X server (Xvfb, for instance), a real press
// made through the XTEST extension on a knob, the wavetable area, a route box handle and an
// option menu's open list, held still for a fixed wall time and then let go from another thread.
// The counters give the CPU time of the thread running the loop and of the X server process as a
// share of that wall time (1.0 = one core busy). Skips without a display or without XTEST.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "gui/ModMatrix.h"
#include "gui/OptionMenu.h"
#include "gui/VornaluxGui.h"
#include "plugin/Vornalux.h"

// Xlib last: its macros (None, Status, ...) would clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

constexpr auto kHeldTime = std::chrono::milliseconds(1000);

VstIntPtr VST_CALL answerVersion(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The two XTEST calls used, looked up at run time (the extension's library has no headers here).
struct FakeInput {
    using Button = int (*)(Display*, unsigned int, int, unsigned long);
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    Button button = nullptr;
    Motion motion = nullptr;

    FakeInput() {
        void* library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return;
        button = reinterpret_cast<Button>(dlsym(library, "XTestFakeButtonEvent"));
        motion = reinterpret_cast<Motion>(dlsym(library, "XTestFakeMotionEvent"));
    }
    bool usable() const { return button != nullptr && motion != nullptr; }
};

const FakeInput& fakeInput() {
    static const FakeInput input;
    return input;
}

// Seconds of CPU the X server has used: its process named by the display's lock file.
double serverCpuSeconds() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] != ':') return 0.0;
    const int number = std::atoi(name + 1);
    std::ifstream lock("/tmp/.X" + std::to_string(number) + "-lock");
    long pid = 0;
    if (!(lock >> pid) || pid <= 0) return 0.0;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return 0.0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The plug-in with its editor open in a host window at the screen's corner, so that editor
// pixels and screen pixels are the same.
class HostWindow {
public:
    HostWindow() {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) return;
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 627, 612, 0, 0, 0);
        XSelectInput(display, parent, StructureNotifyMask);
        XMapWindow(display, parent);
        XEvent e;
        do {
            XNextEvent(display, &e);
        } while (e.type != MapNotify);
        effect = createVornalux(&answerVersion);
        void* handle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent));
        effect->dispatcher(effect, effEditOpen, 0, 0, handle, 0.0f);
        for (int i = 0; i < 10; ++i) idle();
    }
    ~HostWindow() {
        if (display == nullptr) return;
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool usable() const { return display != nullptr; }
    void idle() { effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f); }
    VornaluxGui& gui() {
        auto* plugin = static_cast<AudioEffect*>(effect->object);
        return *static_cast<VornaluxGui*>(plugin->getEditor());
    }

private:
    Display* display = nullptr;
    ::Window parent = 0;
    AEffect* effect = nullptr;
};

// A second connection that moves the pointer and presses and releases the left button.
class Mouse {
public:
    Mouse() : display(XOpenDisplay(nullptr)) {}
    ~Mouse() {
        if (display != nullptr) XCloseDisplay(display);
    }
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    void moveTo(CPoint p) {
        fakeInput().motion(display, -1, p.x, p.y, 0);
        XSync(display, False);
    }
    void button(bool down) {
        fakeInput().button(display, 1, down ? True : False, 0);
        XSync(display, False);
    }

private:
    Display* display;
};

enum class Target { Knob, WavetableArea, RouteHandle, OpenList };

CPoint centre(const CRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

CPoint pressPoint(VornaluxGui& gui, Target target) {
    switch (target) {
    case Target::Knob:
        return centre(gui.knob(index(Param::MasterVolume))->getViewSize());
    case Target::WavetableArea:
        return {300, 60};
    case Target::RouteHandle: {
        // The start handle of route 0.
        const CRect box = gui.modBox(0)->getViewSize();
        return {box.left + 18, box.top + 128};
    }
    case Target::OpenList:
        return centre(gui.menu(0)->getViewSize());
    }
    return {};
}

void heldButton(benchmark::State& state) {
    if (!fakeInput().usable()) {
        state.SkipWithError("no XTEST library");
        return;
    }
    HostWindow host;
    if (!host.usable()) {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    const auto target = static_cast<Target>(state.range(0));
    const CPoint at = pressPoint(host.gui(), target);
    Mouse mouse;
    double loopCpu = 0.0;
    double serverCpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        mouse.moveTo(at);
        mouse.button(true);
        std::atomic<bool> started{false};
        // Lets go after the held time; an open list is given up by a click beside it.
        std::thread release([&] {
            Mouse hand;
            while (!started.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (target == Target::OpenList) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                hand.button(false);
            }
            std::this_thread::sleep_for(kHeldTime);
            if (target == Target::OpenList) {
                hand.moveTo({600, 300});
                hand.button(true);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            hand.button(false);
        });
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuSeconds();
        const double serverStart = serverCpuSeconds();
        started.store(true);
        // The host's idle call delivers the press; the control's loop runs inside it.
        while (std::chrono::steady_clock::now() - wallStart < kHeldTime / 2) {
            host.idle();
        }
        loopCpu += threadCpuSeconds() - cpuStart;
        serverCpu += serverCpuSeconds() - serverStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        release.join();
        host.idle();
    }
    state.counters["loop_cpu"] = wall > 0 ? loopCpu / wall : 0.0;
    state.counters["xserver_cpu"] = wall > 0 ? serverCpu / wall : 0.0;
}
BENCHMARK(heldButton)
    ->ArgName("target")
    ->Arg(static_cast<int>(Target::Knob))
    ->Arg(static_cast<int>(Target::WavetableArea))
    ->Arg(static_cast<int>(Target::RouteHandle))
    ->Arg(static_cast<int>(Target::OpenList))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
