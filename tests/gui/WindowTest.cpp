#include <cmath>

#include "GuiFixture.h"
#include "platform/toolkit/TextRenderer.h"

namespace {

using WindowTest = GuiTest;

// The pixel of the knob strip that a knob with this value shows at (dx, dy).
CColor knobPixel(const VornaluxGui& gui, float value, int dx, int dy) {
    // The strip stacks 60 frames of 25 rows for values from 0 to 1: 0.9 * 59 = 53.1 rounds to
    // frame 53, whose first row is 1325.
    const int frame = static_cast<int>(std::lround(value * 59.0f));
    return gui.bitmap(109)->image().at(dx, frame * 25 + dy);
}

TEST_F(WindowTest, OpenCloseAndReopenShowTheSameControlsWithTheirValues) {
    for (int round = 0; round < 3; ++round) {
        CFrame& frame = openWindow();
        EXPECT_FALSE(frame.hasSystemWindow());
        EXPECT_EQ(gui->knob(16)->getFrame(), &frame);
        const float volume = 0.2f + 0.3f * static_cast<float>(round);
        host(index(Param::MasterVolume), volume);
        gui->idle();
        const CRect k = gui->knob(index(Param::MasterVolume))->getViewSize();
        EXPECT_EQ(frame.backBuffer().at(k.left + 12, k.top + 3), knobPixel(*gui, volume, 12, 3));
        gui->close();
        EXPECT_EQ(gui->getFrame(), nullptr);
        EXPECT_FALSE(gui->knob(16)->isAttached());
        EXPECT_FALSE(gui->helpPicture()->isAttached());
        // Changes while closed show at the next opening.
        host(index(Param::Osc2Detune), 0.9f);
        EXPECT_EQ(gui->knob(index(Param::Osc2Detune))->getValue(), 0.9f);
    }
    CFrame& frame = openWindow();
    const CRect k = gui->knob(index(Param::Osc2Detune))->getViewSize();
    EXPECT_EQ(frame.backBuffer().at(k.left + 12, k.top + 3), knobPixel(*gui, 0.9f, 12, 3));
}

TEST_F(WindowTest, PanelAndControlsAreDrawnAtTheirPlaces) {
    CFrame& frame = openWindow();
    const Image& screen = frame.backBuffer();
    const Image& panel = gui->bitmap(100)->image();
    // Where no control lies, the panel shows.
    for (const CPoint p : {CPoint(2, 600), CPoint(300, 215), CPoint(600, 300), CPoint(10, 10)}) {
        EXPECT_EQ(screen.at(p.x, p.y), panel.at(p.x, p.y)) << p.x << "," << p.y;
    }
    // A menu shows its strip (the arrow end carries no text).
    const CRect m = gui->menu(0)->getViewSize();
    EXPECT_EQ(screen.at(m.right - 3, m.top + 1), gui->bitmap(103)->image().at(m.width() - 3, 1));
    // A display: the flat box with raised edges.
    const CRect d = gui->display(16)->getViewSize();
    EXPECT_EQ(screen.at(d.left, d.top), kWhiteCColor);
    EXPECT_EQ(screen.at(d.right - 1, d.bottom - 1), (CColor{240, 240, 240}));
    EXPECT_EQ(screen.at(d.left + 1, d.bottom - 2), (CColor{240, 240, 240}));
    // A toolbar button in its released frame.
    const CRect b = gui->toolButton(0)->getViewSize();
    for (int y = 0; y < 19; ++y) {
        ASSERT_EQ(screen.at(b.left + 5, b.top + y), gui->bitmap(111)->image().at(5, y)) << y;
    }
    // The count below needs a text renderer, since it finds text by pixels that differ from the
    // bare strip.
    if (textRenderingAvailable()) {
        // The selected entry's text is written into the menu.
        int differing = 0;
        for (int y = m.top; y < m.bottom; ++y) {
            for (int x = m.left; x < m.left + 30; ++x) {
                differing +=
                    screen.at(x, y) == gui->bitmap(103)->image().at(x - m.left, y - m.top) ? 0 : 1;
            }
        }
        EXPECT_GT(differing, 10);
    }
}

TEST_F(WindowTest, LogoClickShowsTheHelpPictureAndTheNextClickHidesIt) {
    CFrame& frame = openWindow();
    ScriptedPointer mouse;
    const Image& help = gui->bitmap(110)->image();
    mouse.press(kLButton, CPoint(600, 300)).release();
    frame.mouseDown(CPoint(600, 300));
    ASSERT_TRUE(gui->helpPicture()->isShown());
    for (const CPoint p : {CPoint(56, 113), CPoint(300, 250), CPoint(569, 498)}) {
        // The picture's corner is at (56, 113), so screen pixel (300, 250) is its pixel (244,
        // 137).
        EXPECT_EQ(frame.backBuffer().at(p.x, p.y), help.at(p.x - 56, p.y - 113));
    }
    // Knobs under the picture that change stay beneath it.
    host(index(Param::VolEgAttack), 1.0f);
    gui->idle();
    const CRect k = gui->knob(index(Param::VolEgAttack))->getViewSize();
    EXPECT_EQ(frame.backBuffer().at(k.left + 12, k.top + 3),
              help.at(k.left + 12 - 56, k.top + 3 - 113));

    mouse.play({});
    mouse.press(kLButton, CPoint(300, 250)).release();
    frame.mouseDown(CPoint(300, 250));
    EXPECT_FALSE(gui->helpPicture()->isShown());
    // The change made under the picture was kept: once uncovered, the knob shows frame 59 for the
    // value 1.0.
    EXPECT_EQ(frame.backBuffer().at(k.left + 12, k.top + 3), knobPixel(*gui, 1.0f, 12, 3));
    EXPECT_EQ(frame.backBuffer().at(200, 150), gui->bitmap(100)->image().at(200, 150));
}

TEST_F(WindowTest, UpdateFlagIsServedByIdle) {
    CFrame& frame = openWindow();
    (void)frame;
    // Opening leaves no update pending, so the flag below comes from the host call.
    EXPECT_FALSE(gui->updatePending());
    host(index(Param::Osc1Pan), 0.1f);
    EXPECT_TRUE(gui->updatePending());
    gui->idle();
    EXPECT_FALSE(gui->updatePending());
    // By now idle has also dealt with the display, so its dirty mark is gone.
    EXPECT_FALSE(gui->display(index(Param::Osc1Pan))->isDirty());
}

}  // namespace
