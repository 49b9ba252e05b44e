/*
 * Draws into small images in memory and compares the exact set of pixels that took the ink colour,
 * so that missing and stray pixels both fail. Further tests copy between bitmaps, offscreen
 * contexts and a canvas, draw text, and read the pointer through a frame fed by a ScriptedPointer.
 * The expected sets fix the edge rules: lines and outlines include their far edge, fills and clip
 * rectangles do not.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/toolkit/CBitmap.h"
#include "platform/toolkit/CDrawContext.h"
#include "platform/toolkit/CFrame.h"
#include "platform/toolkit/COffscreenContext.h"
#include "platform/toolkit/ScriptedPointer.h"
#include "platform/toolkit/TextRenderer.h"

namespace {

constexpr CColor kInk{200, 50, 50};
using PixelSet = std::set<std::pair<int, int>>;

// Only exact kInk counts; a pixel drawn in another or a blended colour is left out, as is the
// background.
PixelSet inked(const Image& img) {
    PixelSet out;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.at(x, y) == kInk) out.insert({x, y});
        }
    }
    return out;
}

// cx is given the address of img, so img must stay declared before it: members are built in the
// order of declaration. The ink is set as the frame colour, which lines and outlines use; fills
// need setFillColor as well.
struct Canvas {
    Image img{20, 20, kWhiteCColor};
    CDrawContext cx{nullptr, &img};
    Canvas() { cx.setFrameColor(kInk); }
};

TEST(DrawContext, LinesIncludeBothEndPixels) {
    struct Case {
        CPoint from, to;
        PixelSet expected;
    };
    // Horizontal, vertical drawn upwards, diagonal, and a line whose ends coincide, which still
    // gives one pixel. From x = 2 to x = 6 makes five pixels, not four.
    const Case cases[] = {
        {{2, 3}, {6, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
        {{4, 6}, {4, 2}, {{4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}}},
        {{1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {{7, 7}, {7, 7}, {{7, 7}}},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.cx.drawLine(c.from, c.to);
        EXPECT_EQ(inked(canvas.img), c.expected);
    }
}

TEST(DrawContext, SteepLineHasOnePixelPerRowAndThePenFollows) {
    Canvas canvas;
    canvas.cx.moveTo(CPoint(2, 1));
    canvas.cx.lineTo(CPoint(5, 13));
    canvas.cx.lineTo(CPoint(9, 13));  // continues from the pen
    const PixelSet px = inked(canvas.img);
    // Row 13 is left out because the second line runs along it.
    for (int y = 1; y <= 12; ++y) {
        int count = 0;
        for (const auto& p : px) count += p.second == y ? 1 : 0;
        EXPECT_EQ(count, 1) << "row " << y;
    }
    EXPECT_TRUE(px.contains({2, 1}) && px.contains({5, 13}) && px.contains({9, 13}));
    // Rows 1 to 12 give 12 pixels and the second line covers x = 5 to 9 in row 13, which gives 5.
    // The shared point (5, 13) counts once.
    EXPECT_EQ(px.size(), 12u + 5u);
}

TEST(DrawContext, CircleThroughFourByFourRectangleIsFivePixelsAcross) {
    Canvas canvas;
    // The rectangle is 4 wide, yet the outline touches columns 8 and 12 and so spans five pixels.
    // The corners, such as (8, 8), stay empty.
    canvas.cx.drawEllipse(CRect(8, 8, 12, 12));  // centre (10, 10)
    const PixelSet expected = {{10, 8},  {11, 8}, {12, 9}, {12, 10}, {12, 11}, {11, 12},
                               {10, 12}, {9, 12}, {8, 11}, {8, 10},  {8, 9},   {9, 8}};
    EXPECT_EQ(inked(canvas.img), expected);
}

TEST(DrawContext, FillsExcludeRightAndBottomAndClipHolds) {
    Canvas canvas;
    canvas.cx.setFillColor(kInk);
    canvas.cx.fillRect(CRect(2, 3, 5, 5));
    // Columns 2 to 4 and rows 3 to 4 are filled: 3 * 2 = 6 pixels.
    EXPECT_EQ(inked(canvas.img).size(), 6u);
    EXPECT_EQ(canvas.img.at(5, 3), kWhiteCColor);
    EXPECT_EQ(canvas.img.at(2, 5), kWhiteCColor);

    Canvas clipped;
    clipped.cx.setClipRect(CRect(0, 0, 10, 10));
    clipped.cx.drawLine(CPoint(5, 5), CPoint(15, 5));
    clipped.cx.drawPoint(CPoint(12, 1), kInk);
    clipped.cx.drawPoint(CPoint(-1, -1), kInk);  // outside the image: dropped
    // The clip rectangle ends before x = 10, so the line towards x = 15 stops at 9, and the point
    // at x = 12 leaves nothing.
    EXPECT_EQ(inked(clipped.img), (PixelSet{{5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}}));
}

TEST(DrawContext, BitmapsCopyFromTheirOffsetAndOffscreenImagesCopyBack) {
    Image strip(3, 6, kBlackCColor);
    strip.fill(CRect(0, 3, 3, 6), kInk);  // second frame
    const CBitmap bitmap(strip);
    COffscreenContext off(nullptr, 3, 3, kWhiteCColor);
    // The offset (0, 3) skips the black first frame, so all 9 pixels of the offscreen image are
    // ink.
    off.drawBitmap(bitmap, CRect(0, 0, 3, 3), CPoint(0, 3));
    EXPECT_EQ(inked(off.image()).size(), 9u);

    Canvas canvas;
    off.copyFrom(&canvas.cx, CRect(10, 10, 12, 12));  // only the part that fits the rectangle
    EXPECT_EQ(inked(canvas.img), (PixelSet{{10, 10}, {11, 10}, {10, 11}, {11, 11}}));

    COffscreenContext fromBitmap(nullptr, bitmap);
    EXPECT_EQ(fromBitmap.getWidth(), 3);
    EXPECT_EQ(fromBitmap.getHeight(), 6);
    EXPECT_EQ(fromBitmap.image().at(1, 4), kInk);
}

TEST(DrawContext, OpaqueTextFillsItsRectangleAndTransparentTextKeepsTheBackground) {
    Canvas canvas;
    canvas.cx.setFillColor(kInk);
    canvas.cx.setFontColor(kBlackCColor);
    // An empty string still paints its 5 by 5 background in the fill colour. This stands before
    // the skip because it needs no text rendering.
    canvas.cx.drawString("", CRect(0, 0, 5, 5), true);
    EXPECT_EQ(inked(canvas.img).size(), 25u);
    if (!textRenderingAvailable()) GTEST_SKIP() << "this build draws no text";
    Image img(60, 14, kWhiteCColor);
    CDrawContext cx(nullptr, &img);
    cx.setFont(kNormalFontSmall);
    cx.setFontColor(kBlackCColor);
    cx.drawString("TEXT", CRect(0, 0, 30, 14), false, kLeftText);
    int dark = 0;
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 60; ++x) {
            // The box holds 30 * 14 = 420 pixels, so the count inside can never reach 1000, while
            // a single dark pixel to its right does. One number thus carries both checks.
            if (img.at(x, y).red < 128) dark += x < 30 ? 1 : 1000;  // never right of the box
        }
    }
    EXPECT_GT(dark, 10);
    EXPECT_LT(dark, 1000);
    EXPECT_GT(cx.getStringWidth("TEXT"), cx.getStringWidth("T"));
}

TEST(DrawContext, MouseLocationIsTheScreenPositionLessTheWindowOrigin) {
    ScriptedPointer mouse;
    mouse.press(kLButton | kShift, CPoint(130, 75));
    CFrame frame(CRect(0, 0, 50, 50), nullptr, nullptr);
    frame.setScreenOrigin(CPoint(100, 60));
    CDrawContext cx(&frame, &frame.backBuffer());
    CPoint where;
    cx.getMouseLocation(where);
    EXPECT_EQ(where, CPoint(30, 15));
    EXPECT_EQ(cx.getMouseButtons(), kLButton | kShift);
    // The script has a single step, so one turn uses it up; the buttons then read 0 and alive()
    // turns false.
    cx.doIdleStuff();  // the script moves on: nothing held any more
    EXPECT_EQ(cx.getMouseButtons(), 0);
    EXPECT_FALSE(mouse.alive());
}

}  // namespace
