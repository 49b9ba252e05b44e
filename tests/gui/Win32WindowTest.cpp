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
        // TearDown also runs after a skipped SetUp, when there is no window to destroy.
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
    // SendMessageA returns only after the window procedure has handled the press, so the result
    // can be checked right away.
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

// A tap in a list that waits for a click (the press and release both queued between two of its
// looks at the buttons) still picks the entry under the cursor.
TEST_F(Win32WindowTest, TapInAnOpenListPicksTheEntryUnderIt) {
    ASSERT_TRUE(gui->open(parent));
    gui->idle();
    HWND child = editorWindow();
    ASSERT_NE(child, nullptr);
    auto* menu = gui->menu(0);
    constexpr int kEntry = 12;
    ASSERT_NE(menu->getCurrent(), kEntry);
    ASSERT_FALSE(menu->isSeparator(kEntry));
    const CPoint at = centre(menu->getViewSize());
    const CPoint entry = centre(menu->popupItemRect(kEntry));
    POINT onScreen{entry.x, entry.y};
    ClientToScreen(child, &onScreen);
    // The cursor away from the list while it opens, so that the press alone picks nothing.
    POINT seen{};
    if (!SetCursorPos(0, 0) || !GetCursorPos(&seen) || seen.x != 0 || seen.y != 0) {
        GTEST_SKIP() << "the cursor cannot be moved here";
    }
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SetCursorPos(onScreen.x, onScreen.y);
        PostMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(entry.x, entry.y));
        PostMessageA(child, WM_LBUTTONUP, 0, MAKELPARAM(entry.x, entry.y));
        // A list that missed the tap is closed with the editor.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        effect->dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
    });
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    user.join();
    EXPECT_EQ(menu->getCurrent(), kEntry);
}

}  // namespace
