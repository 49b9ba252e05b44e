#include <functional>
#include <tuple>
#include <vector>

#include "GuiFixture.h"

namespace {

using Points = std::vector<std::tuple<std::int32_t, float, std::int32_t>>;

Points pointsOf(const PointSet& set) {
    Points out;
    for (const Point* p : set) out.emplace_back(p->x, p->y, p->multiplicity);
    return out;
}

class ToolbarTest : public GuiTest {
protected:
    // A second model that runs the same edits directly, as the reference.
    std::unique_ptr<SynthModel> reference =
        std::make_unique<SynthModel>(SynthModel::Start::WithInitialPrograms);

    void press(CFrame& frame, ScriptedPointer& mouse, int action, long buttons) {
        const CPoint at = centre(gui->toolButton(action)->getViewSize());
        mouse.play({});
        mouse.press(buttons, at).release();
        frame.mouseDown(at);
    }
};

TEST_F(ToolbarTest, EachButtonRunsItsEditOnTheVisibleWavetable) {
    // The position in this list is the button's number: action 6 is presetSaw, 10 is copyPoints.
    const std::vector<std::function<void(SynthModel&)>> edits = {
        [](SynthModel& m) { m.invertPoints(); }, [](SynthModel& m) { m.mirrorPoints(); },
        [](SynthModel& m) { m.shrinkPoints(); }, [](SynthModel& m) { m.growPoints(); },
        [](SynthModel& m) { m.clearPoints(); },  [](SynthModel& m) { m.presetSine(); },
        [](SynthModel& m) { m.presetSaw(); },    [](SynthModel& m) { m.presetSquare(); },
        [](SynthModel& m) { m.presetPulse(); },  [](SynthModel& m) { m.presetTriangle(); },
        [](SynthModel& m) { m.copyPoints(); },   [](SynthModel& m) { m.pastePoints(); },
    };
    CFrame& frame = openWindow();
    ScriptedPointer mouse;
    // A sequence whose every step changes the points, so that a wrong edit shows: a saw, then
    // each edit in turn (copy, then a triangle, then paste brings the copy back).
    const int order[] = {6, 0, 1, 2, 3, 10, 9, 11, 4, 5, 7, 8};
    for (int action : order) {
        press(frame, mouse, action, kLButton);
        edits[static_cast<std::size_t>(action)](*reference);
        ASSERT_EQ(pointsOf(model->points(0)), pointsOf(reference->points(0))) << action;
        // One sample of the rendered table shows that the edit also reached the sound, not just
        // the points.
        ASSERT_EQ(model->level0(1)[1000], reference->level0(1)[1000]) << action;
    }
    // The other wavetables were not touched.
    for (int t = 1; t < kNumWavetables; ++t) {
        EXPECT_EQ(pointsOf(model->points(t)), pointsOf(reference->points(t)));
    }
}

// Samples the pressed state of one button at every turn of the modal loop.
class SamplingPointer : public ScriptedPointer {
public:
    std::function<void()> sample;
    // Samples before the base class moves the script on, so each sample shows the screen as the
    // previous step left it.
    void tick() override {
        if (sample) sample();
        ScriptedPointer::tick();
    }
};

TEST_F(ToolbarTest, LeftPressReleasedOutsideStillActs) {
    CFrame& frame = openWindow();
    SamplingPointer mouse;
    const Gui::Button& saw = *gui->toolButton(6);
    // Button 6 has strip 117 and button 7 strip 118; each frame is 19 rows high, so the pressed
    // one starts at row 19.
    const CBitmap& strip = *gui->bitmap(117);
    const CRect r = saw.getViewSize();
    std::vector<bool> pressedShown;
    mouse.sample = [&] {
        // The pressed frame is the lower half of the strip.
        pressedShown.push_back(
            frame.backBuffer().at(r.left + 9, r.top + 9) == strip.image().at(9, 19 + 9) &&
            frame.backBuffer().at(r.left + 1, r.top + 1) == strip.image().at(1, 19 + 1));
    };
    const Points before = pointsOf(model->points(0));
    mouse.press(kLButton, centre(r)).hold(1).moveTo(CPoint(300, 300)).release();
    frame.mouseDown(centre(r));
    // The samples follow the press, the hold and the move to (300, 300): the button looks released
    // outside, yet the edit still runs.
    EXPECT_EQ(pressedShown, (std::vector<bool>{true, true, false}));
    reference->presetSaw();
    EXPECT_NE(pointsOf(model->points(0)), before);
    EXPECT_EQ(pointsOf(model->points(0)), pointsOf(reference->points(0)));
    // Released frame again.
    EXPECT_EQ(frame.backBuffer().at(r.left + 1, r.top + 1), strip.image().at(1, 1));
}

TEST_F(ToolbarTest, RightPressActsAtOnceWithoutThePressedFrame) {
    CFrame& frame = openWindow();
    ScriptedPointer mouse;
    const CRect r = gui->toolButton(7)->getViewSize();
    mouse.press(kRButton, centre(r)).hold(3).release();
    // Read before the press: an unchanged count proves that the three held turns were not polled.
    const std::size_t turns = mouse.turns();
    frame.mouseDown(centre(r));
    EXPECT_EQ(mouse.turns(), turns);  // no loop ran
    reference->presetSquare();
    EXPECT_EQ(pointsOf(model->points(0)), pointsOf(reference->points(0)));
    EXPECT_EQ(frame.backBuffer().at(r.left + 1, r.top + 1), gui->bitmap(118)->image().at(1, 1));
}

TEST_F(ToolbarTest, ActsOnTheWavetableMadeVisibleWhileNoWindowWasOpen) {
    host(index(Param::VisibleWavetable), 0.9f);  // the fourth
    CFrame& frame = openWindow();
    ScriptedPointer mouse;
    press(frame, mouse, 9, kLButton);  // triangle
    // The host's 0.9 is choice 3 here. The last check shows that the triangle differs from table
    // 0, so an edit of the wrong table would be noticed.
    reference->writeChoice(index(Param::VisibleWavetable), 3);
    reference->presetTriangle();
    EXPECT_EQ(pointsOf(model->points(3)), pointsOf(reference->points(3)));
    EXPECT_EQ(pointsOf(model->points(0)), pointsOf(reference->points(0)));
    EXPECT_NE(pointsOf(model->points(3)), pointsOf(model->points(0)));
}

}  // namespace
