/*
 * Checks the editor in a real Windows window: it must open as a child of the host window with the
 * frame's size and position, hand mouse messages to its controls and vanish on close. SetUp makes
 * the host window, and TearDown closes the editor before destroying that window.
 */
#include "GuiFixture.h"

#include <windows.h>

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

}  // namespace
