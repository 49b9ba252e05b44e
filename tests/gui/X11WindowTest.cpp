// GoogleTest comes before Xlib, whose macros would clash with its names.
#include "GuiFixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>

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

// The XTEST calls that press, move and let go as a user would, looked up at run time.
struct FakeInput {
    int (*button)(Display*, unsigned int, int, unsigned long) = nullptr;
    int (*motion)(Display*, int, int, int, unsigned long) = nullptr;
    int (*key)(Display*, unsigned int, int, unsigned long) = nullptr;
    FakeInput() {
        void* library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return;
        button = reinterpret_cast<decltype(button)>(dlsym(library, "XTestFakeButtonEvent"));
        motion = reinterpret_cast<decltype(motion)>(dlsym(library, "XTestFakeMotionEvent"));
        key = reinterpret_cast<decltype(key)>(dlsym(library, "XTestFakeKeyEvent"));
    }
    bool usable() const { return button != nullptr && motion != nullptr && key != nullptr; }
    // Presses the key and lets it go after hold.
    void tapKey(Display* hand, KeySym symbol, std::chrono::milliseconds hold) const {
        const unsigned int code = XKeysymToKeycode(hand, symbol);
        key(hand, code, True, 0);
        XSync(hand, False);
        std::this_thread::sleep_for(hold);
        key(hand, code, False, 0);
        XSync(hand, False);
    }
};

// A knob dragged with the real pointer: the loop, waiting on the display between moves, wakes
// at each move and follows it, and ends at the release.
TEST_F(X11WindowTest, HeldDragFollowsThePointer) {
    const FakeInput fake;
    if (!fake.usable()) GTEST_SKIP() << "no XTEST library";
    ASSERT_TRUE(gui->open(parentHandle()));
    gui->idle();
    host(index(Param::MasterVolume), 0.25f);
    const CPoint at = centre(gui->knob(index(Param::MasterVolume))->getViewSize());
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, parent, DefaultRootWindow(display), at.x, at.y, &x, &y, &child);
    Display* hand = XOpenDisplay(nullptr);
    ASSERT_NE(hand, nullptr);
    fake.motion(hand, -1, x, y, 0);
    fake.button(hand, 1, True, 0);
    XSync(hand, False);
    std::atomic<bool> released{false};
    std::thread user([&] {
        // Still for a while (the loop sleeps), then up by 40 pixels in four moves.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        for (int i = 1; i <= 4; ++i) {
            fake.motion(hand, -1, x, y - 10 * i, 0);
            XSync(hand, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        fake.button(hand, 1, False, 0);
        XSync(hand, False);
        released.store(true);
    });
    while (!released.load()) gui->idle();
    user.join();
    gui->idle();
    XCloseDisplay(hand);
    // The linear knob mode: 200 pixels span the whole range.
    EXPECT_NEAR(gui->knob(index(Param::MasterVolume))->getValue(), 0.25f + 40.0f / 200.0f, 1e-4f);
    EXPECT_NEAR(model->storedParam(index(Param::MasterVolume)), 0.45f, 1e-4f);
    EXPECT_FALSE(recordedAutomation().empty());
}

// A list opened by a click waits for the next one; Escape on the keyboard gives it up.
TEST_F(X11WindowTest, EscapeClosesAnOpenList) {
    const FakeInput fake;
    if (!fake.usable()) GTEST_SKIP() << "no XTEST library";
    ASSERT_TRUE(gui->open(parentHandle()));
    gui->idle();
    const int views = gui->getFrame()->getNbViews();
    const int before = gui->menu(0)->getCurrent();
    const CPoint at = centre(gui->menu(0)->getViewSize());
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, parent, DefaultRootWindow(display), at.x, at.y, &x, &y, &child);
    Display* hand = XOpenDisplay(nullptr);
    ASSERT_NE(hand, nullptr);
    fake.motion(hand, -1, x, y, 0);
    fake.button(hand, 1, True, 0);
    XSync(hand, False);
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> done{false};
    Clock::time_point fallback{};  // a click outside the list, should Escape have been missed
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        fake.button(hand, 1, False, 0);
        XSync(hand, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fake.tapKey(hand, XK_Escape, std::chrono::milliseconds(60));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        fallback = Clock::now();
        int fx = 0, fy = 0;
        XTranslateCoordinates(hand, parent, DefaultRootWindow(hand), 1, 300, &fx, &fy, &child);
        fake.motion(hand, -1, fx, fy, 0);
        fake.button(hand, 1, True, 0);
        XSync(hand, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        fake.button(hand, 1, False, 0);
        XSync(hand, False);
        done.store(true);
    });
    // The press reaches the menu at an idle; its list's loop runs inside that call.
    Clock::time_point listEnded{};
    while (!done.load()) {
        const auto start = Clock::now();
        gui->idle();
        if (Clock::now() - start > std::chrono::milliseconds(100)) listEnded = Clock::now();
    }
    user.join();
    XCloseDisplay(hand);
    gui->idle();
    ASSERT_NE(listEnded, Clock::time_point{});  // the list was open
    EXPECT_LT(listEnded, fallback);             // and Escape closed it
    EXPECT_EQ(gui->getFrame()->getNbViews(), views);
    EXPECT_EQ(gui->menu(0)->getCurrent(), before);
}

// A tap in an open list, a press and release so quick that no look at the buttons falls between
// them (a touchpad's, or a busy machine's), still picks the entry under it. Escape afterwards
// would close a list that missed it.
TEST_F(X11WindowTest, TapInAnOpenListPicksTheEntryUnderIt) {
    const FakeInput fake;
    if (!fake.usable()) GTEST_SKIP() << "no XTEST library";
    ASSERT_TRUE(gui->open(parentHandle()));
    gui->idle();
    auto* menu = gui->menu(index(Param::Osc1Type));
    constexpr int kEntry = 12;
    ASSERT_NE(menu->getCurrent(), kEntry);
    ASSERT_FALSE(menu->isSeparator(kEntry));
    const auto onScreen = [&](const CPoint& p) {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(display, parent, DefaultRootWindow(display), p.x, p.y, &x, &y,
                              &child);
        return CPoint(x, y);
    };
    const CPoint opener = onScreen(centre(menu->getViewSize()));
    const CPoint entry = onScreen(centre(menu->popupItemRect(kEntry)));
    Display* hand = XOpenDisplay(nullptr);
    ASSERT_NE(hand, nullptr);
    fake.motion(hand, -1, opener.x, opener.y, 0);
    fake.button(hand, 1, True, 0);
    XSync(hand, False);
    std::atomic<bool> done{false};
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Let go over the menu, so that the list stays open for a click, then move to the entry.
        fake.button(hand, 1, False, 0);
        XSync(hand, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fake.motion(hand, -1, entry.x, entry.y, 0);
        XSync(hand, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fake.button(hand, 1, True, 0);
        fake.button(hand, 1, False, 0);
        XSync(hand, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        fake.tapKey(hand, XK_Escape, std::chrono::milliseconds(60));
        done.store(true);
    });
    while (!done.load()) gui->idle();
    user.join();
    XCloseDisplay(hand);
    gui->idle();
    EXPECT_EQ(menu->getCurrent(), kEntry);
    ASSERT_FALSE(recordedAutomation().empty());
    EXPECT_EQ(recordedAutomation().back().index, index(Param::Osc1Type));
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
