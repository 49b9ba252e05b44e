// GoogleTest comes before Xlib, whose macros would clash with its names.
#include "GuiFixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace {

// A host window on the display named by DISPLAY; the test skips when there is none.
class X11WindowTest : public GuiTest {
protected:
    Display* display = nullptr;
    ::Window parent = 0;

    void SetUp() override {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) GTEST_SKIP() << "no X display (run under xvfb-run)";
        parent =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 30, 700, 700, 0, 0, 0);
        XSelectInput(display, parent, StructureNotifyMask);
        XMapWindow(display, parent);
        XEvent e;
        do {
            XNextEvent(display, &e);
        } while (e.type != MapNotify);
    }
    void TearDown() override {
        if (display == nullptr) return;
        gui->close();
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }
    void* parentHandle() const {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent));
    }
    // The colour the screen shows at (x, y) of the host window, once the editor has drawn it.
    CColor screenPixel(int x, int y, CColor expected) {
        CColor seen{};
        for (int attempt = 0; attempt < 100; ++attempt) {
            gui->idle();
            XImage* img = XGetImage(display, parent, x, y, 1, 1, AllPlanes, ZPixmap);
            if (img != nullptr) {
                const unsigned long p = XGetPixel(img, 0, 0);
                seen = CColor::fromPixel(static_cast<std::uint32_t>(p));
                XDestroyImage(img);
            }
            if (seen == expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return seen;
    }
};

TEST_F(X11WindowTest, EditorWindowShowsThePanelInsideTheHostWindow) {
    ASSERT_TRUE(gui->open(parentHandle()));
    ASSERT_TRUE(gui->getFrame()->hasSystemWindow());
    const Image& panel = gui->bitmap(100)->image();
    for (const CPoint p : {CPoint(2, 600), CPoint(600, 300)}) {
        EXPECT_EQ(screenPixel(p.x, p.y, panel.at(p.x, p.y)), panel.at(p.x, p.y));
    }
    // The frame's screen origin is the host window's corner.
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, parent, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    EXPECT_EQ(gui->getFrame()->getScreenOrigin(), CPoint(x, y));
    // A knob moved by the host is drawn on the screen at the next idle.
    host(index(Param::MasterVolume), 1.0f);
    const CRect k = gui->knob(index(Param::MasterVolume))->getViewSize();
    const CColor top = gui->bitmap(109)->image().at(12, 59 * 25 + 3);
    EXPECT_EQ(screenPixel(k.left + 12, k.top + 3, top), top);
}

// A press that the window system delivers reaches the control under it.
TEST_F(X11WindowTest, PressesReachTheControlUnderThem) {
    ASSERT_TRUE(gui->open(parentHandle()));
    gui->idle();
    ::Window root = 0, up = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, parent, &root, &up, &children, &count);
    ASSERT_EQ(count, 1u);
    const ::Window editorWindow = children[0];
    XFree(children);
    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.display = display;
    press.xbutton.window = editorWindow;
    press.xbutton.button = Button1;
    press.xbutton.x = 600;  // the logo strip
    press.xbutton.y = 300;
    press.xbutton.same_screen = True;
    XSendEvent(display, editorWindow, True, ButtonPressMask, &press);
    XFlush(display);
    const CColor help = gui->bitmap(110)->image().at(300 - 56, 250 - 113);
    EXPECT_EQ(screenPixel(300, 250, help), help);
    EXPECT_TRUE(gui->helpPicture()->isShown());
}

// A host closing the editor from another thread while a list is open in the window: the list's
// loop, waiting on the display, ends; the window goes with the close, and nothing uses it after.
TEST_F(X11WindowTest, CloseFromAnotherThreadEndsAnOpenList) {
    ASSERT_TRUE(gui->open(parentHandle()));
    gui->idle();
    ::Window root = 0, up = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, parent, &root, &up, &children, &count);
    ASSERT_EQ(count, 1u);
    const ::Window editorWindow = children[0];
    XFree(children);
    // The pointer away from where the list opens, so that the release picks nothing.
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, 0, 0);
    const CPoint at = centre(gui->menu(0)->getViewSize());
    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.display = display;
    press.xbutton.window = editorWindow;
    press.xbutton.button = Button1;
    press.xbutton.x = at.x;
    press.xbutton.y = at.y;
    press.xbutton.same_screen = True;
    XSendEvent(display, editorWindow, True, ButtonPressMask, &press);
    XFlush(display);
    constexpr auto kOpenFor = std::chrono::milliseconds(300);
    std::atomic<bool> closed{false};
    std::thread host([&] {
        std::this_thread::sleep_for(kOpenFor);
        effect->dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
        closed.store(true);
    });
    auto longest = std::chrono::steady_clock::duration::zero();
    while (!closed.load()) {
        const auto start = std::chrono::steady_clock::now();
        gui->idle();
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
    }
    host.join();
    EXPECT_EQ(gui->getFrame(), nullptr);
    // The press opened the list, whose loop held the idle call until the close.
    EXPECT_GE(longest, kOpenFor / 2);
    EXPECT_EQ(gui->menu(0)->getCurrent(), 0);
    // The host's window is still served by the display: the editor's window is gone from it.
    XQueryTree(display, parent, &root, &up, &children, &count);
    if (children != nullptr) XFree(children);
    EXPECT_EQ(count, 0u);
}

TEST_F(X11WindowTest, WindowsOpenAndCloseRepeatedly) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(gui->open(parentHandle()));
        EXPECT_TRUE(gui->getFrame()->hasSystemWindow());
        gui->idle();
        gui->close();
        EXPECT_EQ(gui->getFrame(), nullptr);
    }
}

}  // namespace
