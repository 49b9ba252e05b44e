/*
 * Runs an option menu in a frame without a window, with the pointer played from a script. The
 * steps must be queued before frame.mouseDown, because that call handles the whole life of the
 * popup list, reading the script turn by turn, and returns once the list is closed. Each test then
 * looks at the current entry, at what the listener heard and at the number of views left in the
 * frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ToolkitSupport.h"
#include "platform/toolkit/COptionMenu.h"
#include "platform/toolkit/COptionMenuScheme.h"

namespace {

class OptionMenuTest : public FrameTest {
protected:
    COptionMenu menu{CRect(10, 10, 60, 24), &listener, 4, nullptr, kCheckStyle};

    // Separators take an index like other entries: 0 is "off", 1 and 4 are separators, 2 is "one",
    // 3 is "two" and 5 is "three". The numbers in the tests below rest on this order.
    void SetUp() override {
        for (const char* e : {"off", "-", "one", "two", "-", "three"}) menu.addEntry(e);
        frame.addView(&menu);
        frame.idle();
    }
    // Asks the menu for the item's place, which it can tell before the list is open, so scripts
    // can be written ahead without fixed coordinates.
    CPoint itemCentre(int i) const {
        const CRect r = menu.popupItemRect(i);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

TEST_F(OptionMenuTest, SetValueTakesEntryIndicesOnly) {
    struct Case {
        float x;
        int current;
    };
    // Truncation toward zero: -0.5 names entry 0, -1 names none.
    for (const Case& c : {Case{3.0f, 3}, Case{5.9f, 5}, Case{6.0f, 5}, Case{-1.0f, 5},
                          Case{-0.5f, 0}, Case{2.5f, 2}}) {
        // The cases share one menu and depend on their order: 6.0 and -1.0 are refused, so the
        // entry 5 set by 5.9 stays current.
        menu.setValue(c.x);
        EXPECT_EQ(menu.getCurrent(), c.current) << c.x;
    }
    // The value keeps its fraction although the current entry is the truncated 2.
    EXPECT_EQ(menu.getValue(), 2.5f);
    EXPECT_TRUE(menu.isSeparator(4));
    EXPECT_EQ(menu.getEntry(5), "three");
    EXPECT_EQ(menu.getEntry(6), "");
}

TEST_F(OptionMenuTest, ListOpensBelowTheMenuAndStaysInsideTheFrame) {
    EXPECT_EQ(menu.popupRect().left, 10);
    EXPECT_EQ(menu.popupRect().top, 24);
    EXPECT_LT(menu.popupItemRect(1).height(), menu.popupItemRect(0).height());
    // This menu sits at the lower right of the 200 by 200 frame, where a list of five entries
    // placed straight below it would not fit.
    COptionMenu low(CRect(150, 190, 190, 200), nullptr, 0);
    for (int i = 0; i < 5; ++i) low.addEntry("entry");
    frame.addView(&low);
    EXPECT_LE(low.popupRect().bottom, 200);
    EXPECT_LE(low.popupRect().right, 200);
}

// A click opens the list; a click on an entry picks it.
TEST_F(OptionMenuTest, ClickThenClickOnAnEntryPicksIt) {
    // Releasing over the menu itself leaves the list open, and the second press and release make
    // the choice.
    mouse.press(kLButton, CPoint(20, 15))
        .release()
        .hold(1)
        .press(kLButton, itemCentre(3))
        .release();
    frame.mouseDown(CPoint(20, 15));
    EXPECT_EQ(menu.getCurrent(), 3);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].tag, 4);
    EXPECT_EQ(listener.heard[0].value, 3.0f);
    // The list is gone: the frame shows the menu again and nothing below it.
    EXPECT_EQ(frame.getNbViews(), 1);
}

TEST_F(OptionMenuTest, DraggingOntoAnEntryAndReleasingPicksIt) {
    // The button stays down from the menu to the entry, so the one release both picks and closes.
    mouse.press(kLButton, CPoint(20, 15)).moveTo(itemCentre(5)).release();
    frame.mouseDown(CPoint(20, 15));
    EXPECT_EQ(menu.getCurrent(), 5);
    EXPECT_EQ(listener.heard.size(), 1u);
}

TEST_F(OptionMenuTest, SeparatorsCannotBePickedAndOutsideClicksGiveUp) {
    // Starting from entry 2 makes an unchanged choice differ from a fall back to entry 0. The
    // listener must hear nothing at all, so setValue may not notify it either.
    menu.setValue(2.0f);
    mouse.press(kLButton, CPoint(20, 15))
        .release()
        .press(kLButton, itemCentre(1))
        .release()  // a separator: the list stays open
        .press(kLButton, CPoint(190, 190))
        .release();  // outside: given up
    frame.mouseDown(CPoint(20, 15));
    EXPECT_EQ(menu.getCurrent(), 2);
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(frame.getNbViews(), 1);
}

// Escape gives the list up whether the button is still held or the list waits for a click; the
// entry under the pointer is not picked, and the turns after Escape are never read.
TEST_F(OptionMenuTest, EscapeGivesTheListUp) {
    struct Case {
        const char* name;
        std::vector<ScriptedPointer::Step> steps;
    };
    const CPoint over = itemCentre(3);
    const std::vector<Case> cases = {
        {"held", {{kLButton, {20, 15}}, {kLButton, over}, {kLButton | kEscapeKey, over}}},
        {"open", {{kLButton, {20, 15}}, {0, {20, 15}}, {0, over}, {kEscapeKey, over}}},
        {"clicking", {{kLButton, {20, 15}}, {0, {20, 15}}, {kLButton | kEscapeKey, over}}},
    };
    for (const Case& c : cases) {
        // The padding goes into a copy, so c.steps keeps the count that the check on turns needs.
        std::vector<ScriptedPointer::Step> steps = c.steps;
        for (int i = 0; i < 5; ++i) {  // a release over the entry, were Escape missed
            steps.push_back({0, over});
        }
        mouse.play(steps);
        // The counter is not assumed to restart with a new script, so only the difference is
        // checked.
        const std::size_t before = mouse.turns();
        menu.setValue(0.0f);
        frame.mouseDown(CPoint(20, 15));
        EXPECT_EQ(menu.getCurrent(), 0) << c.name;
        EXPECT_TRUE(listener.heard.empty()) << c.name;
        // The first step is already in force when mouseDown is called and costs no turn. The
        // "held" case has 3 steps and so takes 2 turns; reading any padding step would make it
        // more.
        EXPECT_EQ(mouse.turns() - before, c.steps.size() - 1) << c.name;
        EXPECT_EQ(frame.getNbViews(), 1) << c.name;
    }
}

// In the first half the script runs out while the list is open, which must end the call without a
// choice. In the second half the right button must not even start reading the script, so the
// number of turns stays the same.
TEST_F(OptionMenuTest, EndOfInputGivesUpAndRightPressesDoNotOpen) {
    mouse.press(kLButton, CPoint(20, 15)).release();
    frame.mouseDown(CPoint(20, 15));
    EXPECT_TRUE(listener.heard.empty());
    mouse.play({{kRButton, CPoint(20, 15)}, {kRButton, itemCentre(3)}, {0, itemCentre(3)}});
    const std::size_t before = mouse.turns();
    frame.mouseDown(CPoint(20, 15));
    EXPECT_EQ(menu.getCurrent(), 0);
    EXPECT_EQ(mouse.turns(), before);
}

TEST_F(OptionMenuTest, ListIsDrawnWithTheSchemeColours) {
    COptionMenuScheme scheme;
    scheme.setColors(CColor{245, 245, 245}, CColor{235, 235, 235}, kBlackCColor, CColor{0, 0, 60},
                     kBlackCColor);
    menu.setScheme(&scheme);
    // Sample the screen while the list is open and the pointer rests on entry 3.
    struct Sampler : ScriptedPointer {
        std::function<void()> f;
        // The callback runs before the script advances, so it sees the screen as drawn for the
        // step still in force.
        void tick() override {
            if (f) f();
            ScriptedPointer::tick();
        }
    } sampler;
    CColor hovered{}, plain{};
    const CRect hot = menu.popupItemRect(3);
    const CRect cold = menu.popupItemRect(5);
    // Each tick overwrites both colours, so the checks see the last sample taken. The points lie
    // near the right edge of each item, where the background is expected rather than letters.
    sampler.f = [&] {
        hovered = frame.backBuffer().at(hot.right - 3, hot.top + 2);
        plain = frame.backBuffer().at(cold.right - 3, cold.top + 2);
    };
    // The extra turn keeps the pointer on entry 3 for another tick before the release closes the
    // list.
    sampler.press(kLButton, CPoint(20, 15)).moveTo(itemCentre(3)).hold(1).release();
    frame.mouseDown(CPoint(20, 15));
    EXPECT_EQ(hovered, (CColor{235, 235, 235}));
    EXPECT_EQ(plain, (CColor{245, 245, 245}));
}

}  // namespace
