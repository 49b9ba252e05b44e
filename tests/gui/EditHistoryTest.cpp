#include <vector>

#include "DrawingFixture.h"

namespace {

constexpr float kCtrl = 4.0f;           // the editor's Ctrl bit
constexpr float kCtrlShift = 4.0f + 1;  // Ctrl and Shift
constexpr float kMacControl = 8.0f;

class UndoTest : public DrawingTest {
protected:
    bool key(char c, float modifiers) { return gui->onKeyDown(c, 0, modifiers); }

    struct State {
        std::vector<PointList> points;
        std::vector<std::array<int, 7>> routes;
        std::vector<float> samples;  // of every drawn wavetable's cycle
        bool operator==(const State&) const = default;
    };
    State state() const {
        State s;
        for (int t = 0; t < 4; ++t) {
            s.points.push_back(pointsOf(model->points(t)));
            for (int i = 0; i < 32768; i += 61) s.samples.push_back(model->level0(t + 1)[i]);
        }
        for (int c = 0; c < 4; ++c) s.routes.push_back(routeOf(c));
        return s;
    }
    // A point drag, a toolbar preset and a route edit, each one undo step.
    void dragMiddlePoint(int toColumn) { drag(kLButton, area(308, 93), {area(toColumn, 40)}); }
    void toolbar(int action) {
        const CPoint at = centre(gui->toolButton(action)->getViewSize());
        drag(kLButton, at);
    }
};

TEST_F(UndoTest, EachKindOfEditUndoesAndRedoes) {
    const State s0 = state();
    dragMiddlePoint(330);
    const State s1 = state();
    toolbar(6);  // saw
    const State s2 = state();
    setRoute(2, {1, 3, 10, 117, 64, 64, 1});
    const State s2b = state();  // a route set directly: this state is where the history starts
    (void)s2b;
    EXPECT_FALSE(key('z', kCtrl));   // the change made past the editor forgets the history
    drag(kRButton, box(2, 18, 60));  // the start to 0
    const State s3 = state();
    ASSERT_NE(s1, s0);
    ASSERT_NE(s2, s1);
    ASSERT_NE(s3, s2b);
    EXPECT_TRUE(key('z', kCtrl));
    EXPECT_EQ(state(), s2b);
    EXPECT_FALSE(key('z', kCtrl));
    EXPECT_TRUE(key('Z', kCtrlShift));
    EXPECT_EQ(state(), s3);
    EXPECT_FALSE(key('y', kCtrl));
}

TEST_F(UndoTest, RoundTripsThroughSeveralSteps) {
    std::vector<State> states{state()};
    dragMiddlePoint(330);
    states.push_back(state());
    toolbar(7);  // square
    states.push_back(state());
    toolbar(0);  // invert
    states.push_back(state());
    drag(kRButton, area(100, 150));  // a sharp point
    states.push_back(state());
    setRoute(0, routeOf(0));  // unchanged: the history goes on
    drag(kLButton, box(0, 18, 128), {box(0, 18, 28)});
    states.push_back(state());
    for (int i = static_cast<int>(states.size()) - 2; i >= 0; --i) {
        ASSERT_TRUE(key('z', kCtrl)) << i;
        ASSERT_EQ(state(), states[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_FALSE(key('z', kCtrl));
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(key(i % 2 ? 'y' : 'z', i % 2 ? kMacControl : kCtrlShift)) << i;
        ASSERT_EQ(state(), states[i]) << i;
    }
    EXPECT_FALSE(key('y', kCtrl));
}

TEST_F(UndoTest, EditsThatChangeNothingLeaveNoStep) {
    toolbar(10);                  // copy
    drag(kLButton, area(0, 93));  // an end point
    drag(kMButton, area(100, 100));
    drag(kLButton, box(1, 60, 137));  // the source list, cancelled
    EXPECT_EQ(gui->editHistory().undoDepth(), 0);
    EXPECT_FALSE(key('z', kCtrl));
}

TEST_F(UndoTest, ANewEditDropsTheRedoSteps) {
    dragMiddlePoint(330);
    ASSERT_TRUE(key('z', kCtrl));
    dragMiddlePoint(290);
    const State now = state();
    EXPECT_FALSE(key('y', kCtrl));
    EXPECT_EQ(state(), now);
}

TEST_F(UndoTest, KeysWithoutCtrlOrOtherKeysDoNothing) {
    dragMiddlePoint(330);
    const State now = state();
    EXPECT_FALSE(key('z', 0.0f));
    EXPECT_FALSE(key('z', 1.0f));
    EXPECT_FALSE(key('x', kCtrl));
    EXPECT_FALSE(key('z', 2.0f));
    EXPECT_EQ(state(), now);
    EXPECT_TRUE(key(26, kCtrl));  // the control character of Ctrl+Z
}

TEST_F(UndoTest, TheHostsKeyMessageReachesTheHistory) {
    const State before = state();
    dragMiddlePoint(330);
    const State after = state();
    // index: the character, value: the virtual key (none for letters), opt: the modifier bits.
    EXPECT_EQ(effect->dispatcher(effEditKeyDown, 'z', 0, nullptr, kCtrl), 1);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(effect->dispatcher(effEditKeyDown, 'z', 0, nullptr, kCtrlShift), 1);
    EXPECT_EQ(state(), after);
    EXPECT_EQ(effect->dispatcher(effEditKeyDown, 'z', 0, nullptr, kCtrlShift), 0);
}

TEST_F(UndoTest, TheHistoryIsBounded) {
    const int limit = gui->editHistory().capacity();
    std::vector<State> states{state()};
    for (int i = 0; i < limit + 6; ++i) {
        dragMiddlePoint(290 + (i % 2) * 30 + i % 7);
        states.push_back(state());
    }
    EXPECT_EQ(gui->editHistory().undoDepth(), limit);
    for (int i = 0; i < limit; ++i) ASSERT_TRUE(key('z', kCtrl));
    EXPECT_FALSE(key('z', kCtrl));
    EXPECT_EQ(state(), states[6]);
}

TEST_F(UndoTest, AProgramSwitchClearsTheHistory) {
    dragMiddlePoint(330);
    model->switchProgram(1);
    gui->idle();
    const State other = state();
    EXPECT_FALSE(key('z', kCtrl));
    EXPECT_EQ(state(), other);
    // Back on the first program the old steps are gone too.
    model->switchProgram(0);
    gui->idle();
    EXPECT_FALSE(key('z', kCtrl));
}

}  // namespace
