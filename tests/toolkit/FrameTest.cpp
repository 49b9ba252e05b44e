/*
 * Checks how a frame stacks its views, redraws them and passes clicks to them. Frames hold views
 * without owning them, so the tests keep the views themselves and destroy either side first. A
 * view marked dirty is drawn at the next idle(), together with views above it that it meets, and a
 * click goes to the topmost view that accepts the mouse.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ToolkitSupport.h"
#include "platform/toolkit/CDrawContext.h"

namespace {

// A view of one colour that counts its drawings.
class Patch : public CView {
public:
    Patch(const CRect& r, CColor c) : CView(r), colour(c) {}
    void draw(CDrawContext* context) override {
        context->setFillColor(colour);
        context->fillRect(size);
        ++drawings;
        // Without this the patch would stay dirty and idle() would draw it each time, which would
        // break the drawing counts.
        setDirty(false);
    }
    void mouse(CDrawContext*, CPoint&, long) override { ++presses; }
    CColor colour;
    int drawings = 0;
    int presses = 0;
};

constexpr CColor kRed{255, 0, 0};
constexpr CColor kBlue{0, 0, 255};

TEST_F(FrameTest, LaterViewsLieAboveEarlierOnesInDrawingAndForTheMouse) {
    // The patches share the area from 30 to 50, so (40, 40) lies in both and (20, 20) only in the
    // lower one.
    Patch under(CRect(10, 10, 50, 50), kRed);
    Patch over(CRect(30, 30, 70, 70), kBlue);
    frame.addView(&under);
    frame.addView(&over);
    frame.idle();
    EXPECT_EQ(frame.backBuffer().at(40, 40), kBlue);
    // The lower one changes: drawn again, and the upper one with it where they meet.
    under.setDirty();
    frame.idle();
    EXPECT_EQ(frame.backBuffer().at(40, 40), kBlue);
    EXPECT_EQ(frame.backBuffer().at(20, 20), kRed);
    EXPECT_EQ(under.drawings, 2);

    frame.mouseDown(CPoint(40, 40));
    frame.mouseDown(CPoint(15, 15));
    EXPECT_EQ(over.presses, 1);
    EXPECT_EQ(under.presses, 1);
    // A view with the mouse disabled is passed over, and the click reaches the one beneath it.
    over.setMouseEnabled(false);
    frame.mouseDown(CPoint(40, 40));
    EXPECT_EQ(under.presses, 2);
}

TEST_F(FrameTest, IdleDrawsOnlyWhatChanged) {
    Patch a(CRect(0, 0, 10, 10), kRed);
    Patch b(CRect(100, 100, 110, 110), kBlue);
    frame.addView(&a);
    frame.addView(&b);
    frame.idle();
    frame.idle();
    EXPECT_EQ(a.drawings, 1);
    b.setDirty();
    frame.idle();
    EXPECT_EQ(a.drawings, 1);
    EXPECT_EQ(b.drawings, 2);
}

TEST(FrameLifetime, ViewsOutliveFramesAndLeaveThemWhenDestroyed) {
    // Declared before both frames, so it outlives them and can move from the first to the second.
    Patch kept(CRect(0, 0, 5, 5), kRed);
    {
        CFrame first(CRect(0, 0, 20, 20), nullptr, nullptr);
        EXPECT_TRUE(first.addView(&kept));
        EXPECT_FALSE(first.addView(&kept));
        EXPECT_EQ(kept.getFrame(), &first);
        EXPECT_FALSE(first.hasSystemWindow());
    }
    // The first frame released the view when it was destroyed; otherwise the view would still
    // point to a dead frame.
    EXPECT_FALSE(kept.isAttached());
    CFrame second(CRect(0, 0, 20, 20), nullptr, nullptr);
    EXPECT_TRUE(second.addView(&kept));
    {
        auto brief = std::make_unique<Patch>(CRect(0, 0, 5, 5), kBlue);
        second.addView(brief.get());
        EXPECT_EQ(second.getNbViews(), 2);
    }
    // The destroyed view took itself out, so the frame keeps no pointer to it.
    EXPECT_EQ(second.getNbViews(), 1);
    EXPECT_TRUE(second.removeView(&kept));
    EXPECT_FALSE(kept.isAttached());
    kept.redraw();  // shown nowhere: nothing happens
}

}  // namespace
