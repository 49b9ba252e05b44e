/*
 * Drives a knob, a kick button, a splash screen and a parameter display inside a frame without a
 * window. A test queues pointer states, then frame.mouseDown hands the press to the control under
 * it, whose modal loop uses up the script before returning. Results are read from the control's
 * value, from what the listener recorded, or from back buffer pixels, where a grey level gives the
 * film strip frame. Values set from code reach the back buffer at the next frame.idle().
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "ToolkitSupport.h"
#include "platform/toolkit/CAnimKnob.h"
#include "platform/toolkit/CDrawContext.h"
#include "platform/toolkit/CKickButton.h"
#include "platform/toolkit/CParamDisplay.h"
#include "platform/toolkit/CSplashScreen.h"

namespace {

// The last frame is grey 10 * 19 = 190. From 27 frames on, solidStrip's levels would wrap in a
// byte and frameShown would report wrong frames.
constexpr int kFrames = 20;

class KnobTest : public FrameTest {
protected:
    // Declared before knob, which keeps using it by address, so the strip is built first and
    // destroyed last.
    CBitmap strip{solidStrip(10, 10, kFrames)};
    CAnimKnob knob{CRect(50, 50, 60, 60), &listener, 7, kFrames, 10, &strip};

    void SetUp() override {
        // The mode is not tied to one knob, so it is set before each test instead of relying on
        // what an earlier test left.
        setGlobalKnobMode(kLinearMode);
        frame.addView(&knob);
        knob.setValue(0.5f);
    }
};

// Linear mode: 200 pixels of vertical travel span the range; shift makes it ten times finer.
TEST_F(KnobTest, LinearDragFollowsVerticalMovement) {
    struct Case {
        long buttons;
        int dy;
        float expected;
    };
    // With 200 pixels for the whole range, 50 pixels up add 0.25 and 40 down take away 0.2. With
    // shift, 100 up add 100 / 2000 = 0.05. The last two cases run past the ends and stop at 1 and
    // 0.
    const Case cases[] = {
        {kLButton, -50, 0.75f}, {kLButton, 40, 0.3f},  {kLButton | kShift, -100, 0.55f},
        {kLButton, -400, 1.0f}, {kLButton, 300, 0.0f},
    };
    for (const Case& c : cases) {
        knob.setValue(0.5f);
        listener.heard.clear();
        // Drops what the previous case left in the script, so the next press is the first state
        // read.
        mouse.play({});
        // The pointer also moves 3 pixels sideways, which must not count. The stop halfway shows
        // that the result depends on the total travel, not on the number of steps.
        mouse.press(c.buttons, CPoint(55, 55))
            .moveTo(CPoint(58, 55 + c.dy / 2))
            .moveTo(CPoint(58, 55 + c.dy))
            .release();
        frame.mouseDown(CPoint(55, 55));
        EXPECT_NEAR(knob.getValue(), c.expected, 1e-6f) << c.dy;
        ASSERT_FALSE(listener.heard.empty());
        EXPECT_EQ(listener.heard.back().tag, 7);
        EXPECT_NEAR(listener.heard.back().value, c.expected, 1e-6f);
    }
}

TEST_F(KnobTest, OtherButtonsAndUnmovedPressesChangeNothing) {
    for (long buttons : {long{kRButton}, long{kMButton}, long{kLButton}}) {
        mouse.play({});
        mouse.press(buttons, CPoint(55, 55)).hold(3).release();
        frame.mouseDown(CPoint(55, 55));
        EXPECT_EQ(knob.getValue(), 0.5f);
    }
    // This covers the setValue in SetUp as well: setting a value from code does not notify the
    // listener.
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(KnobTest, WheelStepsAndStaysInRange) {
    // One wheel unit is worth 0.1, so 2 units take 0.5 to 0.7. Ten more would reach 1.7 and stop
    // at 1.
    EXPECT_TRUE(frame.wheel(CPoint(55, 55), 2.0f));
    EXPECT_NEAR(knob.getValue(), 0.7f, 1e-6f);
    frame.wheel(CPoint(55, 55), 10.0f);
    EXPECT_EQ(knob.getValue(), 1.0f);
    EXPECT_FALSE(frame.wheel(CPoint(5, 5), 1.0f));  // nothing there
}

TEST_F(KnobTest, FilmStripFrameFollowsTheValue) {
    struct Case {
        float value;
        int frame;
    };
    // The value is scaled by 19 and rounded: 0.5 gives 9.5 and frame 10, 0.24 gives 4.56 and frame
    // 5. Truncation would show 9 and 4. Values outside 0..1 show the end frames.
    for (const Case& c : {Case{0.0f, 0}, Case{1.0f, kFrames - 1}, Case{0.5f, 10}, Case{0.24f, 5},
                          Case{-3.0f, 0}, Case{7.0f, kFrames - 1}}) {
        knob.setValue(c.value);
        frame.idle();
        EXPECT_EQ(frameShown(frame.backBuffer(), 55, 55), c.frame) << c.value;
    }
    knob.setInverseBitmap(true);
    knob.setValue(0.0f);
    knob.setDirty();
    frame.idle();
    EXPECT_EQ(frameShown(frame.backBuffer(), 55, 55), kFrames - 1);
}

class KickTest : public FrameTest {
protected:
    CBitmap strip{solidStrip(10, 10, 2)};
    CKickButton button{CRect(20, 20, 30, 30), &listener, 3, 10, &strip};
    std::vector<int> shownAtEachTurn;

    void SetUp() override {
        frame.addView(&button);
        // Draws the button once, so its released frame is already in the back buffer before a test
        // presses it.
        frame.idle();
    }
};

// Samples what the button shows at every turn of a modal loop.
class SamplingPointer : public ScriptedPointer {
public:
    explicit SamplingPointer(std::function<void()> sample) : sample(std::move(sample)) {}
    // Samples before the script advances, so each sample shows what the control drew for the state
    // it has just handled.
    void tick() override {
        sample();
        ScriptedPointer::tick();
    }
    std::function<void()> sample;
};

TEST_F(KickTest, LeftPressShowsThePressedFrameOnlyWhileOverTheButton) {
    // Built after the fixture's mouse, this must be the pointer the loop reads, or nothing would
    // be sampled.
    SamplingPointer sampler(
        [&] { shownAtEachTurn.push_back(frameShown(frame.backBuffer(), 25, 25)); });
    sampler.press(kLButton, CPoint(25, 25))
        .hold(1)
        .moveTo(CPoint(80, 80))
        .hold(1)
        .moveTo(CPoint(26, 26))
        .release();
    frame.mouseDown(CPoint(25, 25));
    // One sample for each state while the button is held: press, hold, moved out, hold, moved
    // back. The release ends the loop without a further turn.
    EXPECT_EQ(shownAtEachTurn, (std::vector<int>{1, 1, 0, 0, 1}));
    EXPECT_EQ(frameShown(frame.backBuffer(), 25, 25), 0);
    ASSERT_FALSE(listener.heard.empty());
    EXPECT_EQ(listener.heard.front().value, 1.0f);
    EXPECT_EQ(listener.heard.back().value, 0.0f);
}

TEST_F(KickTest, OtherPressesReturnAtOnce) {
    for (long buttons : {long{kRButton}, long{kLButton | kShift}, long{kLButton | kRButton}}) {
        SamplingPointer sampler(
            [&] { shownAtEachTurn.push_back(frameShown(frame.backBuffer(), 25, 25)); });
        sampler.press(buttons, CPoint(25, 25)).hold(2).release();
        frame.mouseDown(CPoint(25, 25));
        // No turns means that the modal loop was not entered, so the caller is not held up until
        // the release.
        EXPECT_EQ(sampler.turns(), 0u);
    }
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(frameShown(frame.backBuffer(), 25, 25), 0);
}

TEST_F(FrameTest, SplashScreenShowsAboveEverythingAndHidesOnTheNextClick) {
    CBitmap strip{solidStrip(10, 10, 2)};
    CKickButton below{CRect(40, 40, 50, 50), &listener, 1, 10, &strip};
    Image picture(60, 60, CColor{0, 0, 200});
    CBitmap pictureBitmap(picture);
    // The control itself is the small corner rectangle, while the picture's rectangle covers the
    // button below. Clicks at (190, 10) open it and clicks on the picture close it.
    CSplashScreen splash(CRect(180, 0, 200, 20), nullptr, 9, &pictureBitmap, CRect(20, 20, 80, 80));
    frame.addView(&below);
    frame.addView(&splash);
    frame.idle();
    EXPECT_EQ(frame.backBuffer().at(45, 45), (CColor{0, 0, 0}));

    mouse.press(kLButton, CPoint(190, 10)).release();
    frame.mouseDown(CPoint(190, 10));
    EXPECT_TRUE(splash.isShown());
    EXPECT_EQ(frame.backBuffer().at(45, 45), (CColor{0, 0, 200}));
    // A control under the picture that changes is drawn again without covering the picture.
    below.setValue(1.0f);
    frame.idle();
    EXPECT_EQ(frame.backBuffer().at(45, 45), (CColor{0, 0, 200}));
    // The picture takes the clicks over its area.
    EXPECT_EQ(frame.viewAt(CPoint(45, 45)), &splash);

    mouse.play({});
    mouse.press(kLButton, CPoint(45, 45)).release();
    frame.mouseDown(CPoint(45, 45));
    EXPECT_FALSE(splash.isShown());
    // The button shows frame 1, grey 10, since its value was set to 1 while the picture hid it.
    EXPECT_EQ(frame.backBuffer().at(45, 45), (CColor{10, 10, 10}));
    EXPECT_EQ(frame.viewAt(CPoint(45, 45)), &below);
}

TEST_F(FrameTest, ParamDisplayDrawsItsConvertedValue) {
    CParamDisplay display(CRect(10, 10, 40, 24), nullptr, k3DOut);
    display.setBackColor(CColor{240, 240, 240});
    display.setFrameColor(CColor{240, 240, 240});
    // The limit of 8 counts the terminating null. For 0.4 the converter prints 0.4 * 10 as "v4".
    display.setStringConvert([](float v, char* text) { std::snprintf(text, 8, "v%.0f", v * 10); });
    display.setValue(0.4f);
    char text[kMaxDisplayText];
    display.valueText(text);
    EXPECT_STREQ(text, "v4");
    frame.addView(&display);
    frame.idle();
    const Image& px = frame.backBuffer();
    EXPECT_EQ(px.at(10, 10), kWhiteCColor);             // lit edge
    // The right and bottom edges are excluded, so the last pixel of a rectangle ending at (40, 24)
    // is (39, 23).
    EXPECT_EQ(px.at(39, 23), (CColor{240, 240, 240}));  // shaded edge
    EXPECT_EQ(px.at(11, 22), (CColor{240, 240, 240}));  // inside, clear of the text
}

}  // namespace
