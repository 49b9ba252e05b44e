#include "GuiFixture.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A host window; the test skips where the system gives none.
class Win32WindowTest : public GuiTest {
protected:
    HWND parent = nullptr;

    void SetUp() override {
        parent = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 700,
                                 700, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (parent == nullptr) GTEST_SKIP() << "no window system";
    }
    void TearDown() override {
        if (parent == nullptr) return;
        gui->close();
        DestroyWindow(parent);
    }
    HWND editorWindow() const { return GetWindow(parent, GW_CHILD); }
};

TEST_F(Win32WindowTest, EditorWindowIsAChildShowingTheFrame) {
    ASSERT_TRUE(gui->open(parent));
    ASSERT_TRUE(gui->getFrame()->hasSystemWindow());
    HWND child = editorWindow();
    ASSERT_NE(child, nullptr);
    RECT r{};
    GetClientRect(child, &r);
    EXPECT_EQ(r.right - r.left, 627);
    EXPECT_EQ(r.bottom - r.top, 612);
    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    EXPECT_EQ(gui->getFrame()->getScreenOrigin(), CPoint(origin.x, origin.y));
    gui->idle();
    gui->close();
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(Win32WindowTest, PressesReachTheControlUnderThem) {
    ASSERT_TRUE(gui->open(parent));
    gui->idle();
    SendMessageA(editorWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(600, 300));  // the logo
    EXPECT_TRUE(gui->helpPicture()->isShown());
    const Image& help = gui->bitmap(110)->image();
    EXPECT_EQ(gui->getFrame()->backBuffer().at(300, 250), help.at(300 - 56, 250 - 113));
}

// A host closing the editor from another thread while a list opened by a press waits for a click:
// the list's loop ends, the close waits for it, and the window goes on its own thread.
TEST_F(Win32WindowTest, CloseFromAnotherThreadEndsAnOpenList) {
    ASSERT_TRUE(gui->open(parent));
    gui->idle();
    HWND child = editorWindow();
    ASSERT_NE(child, nullptr);
    const CPoint at = centre(gui->menu(0)->getViewSize());
    const int before = gui->menu(0)->getCurrent();
    constexpr auto kOpenFor = std::chrono::milliseconds(300);
    std::atomic<bool> closed{false};
    std::thread host([&] {
        std::this_thread::sleep_for(kOpenFor);
        effect->dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
        closed.store(true);
    });
    const auto start = std::chrono::steady_clock::now();
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    const auto open = std::chrono::steady_clock::now() - start;
    host.join();
    EXPECT_TRUE(closed.load());
    EXPECT_GE(open, kOpenFor / 2);  // the list stayed open until the close
    EXPECT_EQ(gui->getFrame(), nullptr);
    EXPECT_EQ(gui->menu(0)->getCurrent(), before);
    MSG msg;
    for (int i = 0; i < 100 && IsWindow(child); ++i) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(5);
    }
    EXPECT_FALSE(IsWindow(child));
}

}  // namespace
