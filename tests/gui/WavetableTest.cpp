#include <cmath>

#include "DrawingFixture.h"
#include "platform/toolkit/COffscreenContext.h"
#include "platform/toolkit/TextRenderer.h"

namespace {

using WavetableArea = DrawingTest;

// The initial program's points: (0, 0, 3), (2047, 1, 1), (4095, 0, 3), (6143, -1, 1),
// (8192, 0, 3). The middle one lies at local column 307.9, row 93.
constexpr int kMidColumn = 308;
constexpr int kMidRow = 93;

std::int32_t positionAt(int lx) {
    return static_cast<std::int32_t>(static_cast<float>(lx) * 13.298701f);
}
float valueAt(int ly) { return 1.0f - static_cast<float>(ly) * 0.010752688f; }

TEST_F(WavetableArea, LeftPressWithinThreePixelsMovesThatPoint) {
    struct Case {
        int dx, dy;
        bool moves;  // the existing point moves; otherwise a soft point is added
    };
    // The hit test is strict: 307.9 - 304 < 4 but 312 - 307.9 > 4; rows 90..96 of row 93.
    const Case cases[] = {{-3, 0, true}, {3, 0, true},  {0, 3, true},  {0, -3, true},
                          {3, 3, true},  {5, 0, false}, {1, 4, false}, {-5, -5, false}};
    for (const Case& c : cases) {
        model->initProgram(0);
        model->loadPoints();
        const int lx = kMidColumn + c.dx;
        const int ly = kMidRow + c.dy;
        drag(kLButton, area(lx, ly));
        const PointSet& set = model->points(0);
        if (c.moves) {
            ASSERT_EQ(set.size(), 5) << c.dx << "," << c.dy;
        } else {
            ASSERT_EQ(set.size(), 6) << c.dx << "," << c.dy;
            EXPECT_NE(set.find(4095), nullptr);
        }
        const Point* p = set.find(positionAt(lx));
        ASSERT_NE(p, nullptr) << c.dx << "," << c.dy;
        EXPECT_EQ(p->y, valueAt(ly));
        EXPECT_EQ(p->multiplicity, c.moves ? 3 : 1);
    }
}

TEST_F(WavetableArea, DragsStopAtTheNeighboursAndAtPlusMinusOne) {
    struct Case {
        CPoint to;  // editor pixel the drag ends at
        std::int32_t x;
        float y;
    };
    const Case cases[] = {
        {{0, 0}, 2048, 1.0f},       // left of the neighbour at 2047, above the area
        {{620, 400}, 6142, -1.0f},  // right of the neighbour at 6143, below it
        {area(400, 46), positionAt(400), valueAt(46)},
    };
    for (const Case& c : cases) {
        model->initProgram(0);
        model->loadPoints();
        drag(kLButton, area(kMidColumn, kMidRow), {area(350, 60), c.to});
        std::vector<std::int32_t> xs;
        for (const Point* p : model->points(0)) xs.push_back(p->x);
        EXPECT_EQ(xs, (std::vector<std::int32_t>{0, 2047, c.x, 6143, 8192}));
        EXPECT_EQ(model->points(0).find(c.x)->y, c.y);
    }
}

TEST_F(WavetableArea, TheSoundFollowsEachDragStep) {
    auto reference = std::make_unique<SynthModel>(SynthModel::Start::WithInitialPrograms);
    drag(kLButton, area(kMidColumn, kMidRow), {area(330, 40)});
    Point* p = reference->editablePoints(0).find(4095);
    p->x = positionAt(330);
    p->y = valueAt(40);
    reference->renderWavetable(0);
    for (int i = 0; i < 32768; i += 97) {
        ASSERT_EQ(model->level0(1)[i], reference->level0(1)[i]) << i;
    }
}

TEST_F(WavetableArea, RightPressesCycleOneTwoThreeThenDelete) {
    // The soft point at 2047, value 1: marker centre (153, 1), lowest marker pixel (153, 3).
    const CPoint at = area(154, 1);
    // colours[m - 1] belongs to multiplicity m, from light for 1 to dark for 3.
    const CColor colours[] = {{220, 112, 112}, {200, 50, 50}, {128, 0, 0}};
    EXPECT_EQ(areaPixel(153, 3), colours[0]);
    for (int m = 2; m <= 3; ++m) {
        drag(kRButton, at);
        ASSERT_NE(model->points(0).find(2047), nullptr);
        EXPECT_EQ(model->points(0).find(2047)->multiplicity, m);
        EXPECT_EQ(areaPixel(153, 3), colours[m - 1]);
    }
    drag(kRButton, at);
    EXPECT_EQ(model->points(0).find(2047), nullptr);
    EXPECT_EQ(model->points(0).size(), 4);
    EXPECT_NE(areaPixel(153, 3), colours[2]);
}

TEST_F(WavetableArea, EndPointsNeitherMoveNorGo) {
    const PointList before = pointsOf(model->points(0));
    // The end point at 8192 would lie in column 616, one past the last, so the press in column 615
    // reaches it through the hit distance.
    for (const CPoint at : {area(0, 93), area(615, 93)}) {
        drag(kLButton, at, {area(300, 20)});
        drag(kRButton, at);
        EXPECT_EQ(pointsOf(model->points(0)), before);
    }
}

TEST_F(WavetableArea, RightPressOnAFreeSpotAddsASharpPointAndDragsIt) {
    drag(kRButton, area(100, 150), {area(110, 160)});
    const Point* p = model->points(0).find(positionAt(110));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->y, valueAt(160));
    EXPECT_EQ(p->multiplicity, 3);
    EXPECT_EQ(model->points(0).size(), 6);
}

// Each entry of a run is a button state with a pointer place; the first one is the press, and
// state 0 ends the drag.
TEST_F(WavetableArea, ShiftHeldKeepsTheDragGoing) {
    const CPoint a = area(kMidColumn, kMidRow);
    const CPoint b = area(320, 60);
    const CPoint c = area(360, 30);
    // Button released at b with shift held: the move to c still drags.
    run({{kLButton, a}, {kLButton, b}, {kShift, b}, {kShift, c}, {0, c}});
    EXPECT_NE(model->points(0).find(positionAt(360)), nullptr);
    model->initProgram(0);
    model->loadPoints();
    // Without shift the drag ends with the button.
    run({{kLButton, a}, {kLButton, b}, {0, b}, {0, c}});
    EXPECT_NE(model->points(0).find(positionAt(320)), nullptr);
    EXPECT_EQ(model->points(0).find(positionAt(360)), nullptr);
}

TEST_F(WavetableArea, MiddleButtonOrAModifierChangesNothing) {
    const PointList before = pointsOf(model->points(0));
    const float sample = model->level0(1)[5000];
    // The braced list needs a single element type; long{} gives the lone constants the type that
    // the combinations already have.
    for (long buttons : {long{kMButton}, kLButton | kShift, kLButton | kControl, kRButton | kAlt,
                         kLButton | kRButton, long{kShift}}) {
        for (const CPoint at : {area(kMidColumn, kMidRow), area(100, 150)}) {
            drag(buttons, at, {area(200, 20)});
            ASSERT_EQ(pointsOf(model->points(0)), before) << buttons;
        }
    }
    EXPECT_EQ(model->level0(1)[5000], sample);
}

TEST_F(WavetableArea, AFullSetTakesNoNewPoint) {
    for (std::int32_t x = 10; model->points(0).size() < 100; x += 10) {
        model->insertPoint(x, 0.5f, 1);
    }
    const PointList before = pointsOf(model->points(0));
    drag(kLButton, area(600, 150), {area(610, 160)});
    drag(kRButton, area(600, 150), {area(610, 160)});
    EXPECT_EQ(pointsOf(model->points(0)), before);
}

TEST_F(WavetableArea, APressOnAnOccupiedPositionMovesThePointThere) {
    // A point in column 200 at value 0.9 (row 9.3); the press in that column at row 150 is far
    // from it, but its position is the point's.
    model->insertPoint(positionAt(200), 0.9f, 2);
    drag(kLButton, area(200, 150));
    ASSERT_EQ(model->points(0).size(), 6);
    EXPECT_EQ(model->points(0).find(positionAt(200))->y, valueAt(150));
    // A kept multiplicity of 2 shows that the point was moved and not replaced by a new soft one.
    EXPECT_EQ(model->points(0).find(positionAt(200))->multiplicity, 2);
    // On an end point's position the press changes nothing.
    const PointList before = pointsOf(model->points(0));
    drag(kLButton, area(0, 150), {area(30, 150)});
    EXPECT_EQ(pointsOf(model->points(0)), before);
}

TEST_F(WavetableArea, TheDrawnWavetableFollowsTheVisibleChoice) {
    host(index(Param::VisibleWavetable), 0.6f);  // the third
    drag(kLButton, area(100, 50));
    EXPECT_EQ(model->points(2).size(), 6);
    EXPECT_EQ(model->points(0).size(), 5);
}

TEST_F(WavetableArea, GridLinesMarkersAndWaveform) {
    gui->wavetableArea()->redraw();
    EXPECT_EQ(areaPixel(8, 2), (CColor{246, 246, 246}));     // fine grid
    EXPECT_EQ(areaPixel(40, 2), (CColor{236, 236, 236}));    // coarse grid
    EXPECT_EQ(areaPixel(44, 13), (CColor{236, 236, 236}));   // coarse over fine
    EXPECT_EQ(areaPixel(159, 93), (CColor{190, 190, 190}));  // centre line
    EXPECT_EQ(areaPixel(3, 2), (CColor{255, 255, 255}));     // the white picture
    // Markers: soft at 2047 (centre 153, 1), sharp at 4095 (centre 307, 94).
    EXPECT_EQ(areaPixel(153, 3), (CColor{220, 112, 112}));
    EXPECT_EQ(areaPixel(307, 96), (CColor{128, 0, 0}));
    EXPECT_EQ(areaPixel(305, 94), (CColor{128, 0, 0}));
    // The waveform: the sine-like cycle is near its top at column 154, in its colour somewhere
    // between rows 0 and 40.
    bool wave = false;
    for (int r = 0; r < 40; ++r) wave = wave || areaPixel(154, r) == CColor{100, 122, 155};
    EXPECT_TRUE(wave);
}

TEST_F(WavetableArea, SpectrumBarsRiseWithTheMagnitude) {
    gui->wavetableArea()->redraw();
    const float* s = model->displaySpectrum();
    // The waveform and the markers lie above the bars.
    const auto overlaid = [](CColor c) {
        return c == CColor{100, 122, 155} || c == CColor{220, 112, 112} || c == CColor{128, 0, 0};
    };
    int raised = 0;
    for (int k = 0; k < 62; ++k) {
        const double m = std::hypot(static_cast<double>(s[k]), static_cast<double>(s[128 + k]));
        int top = m > 0 ? static_cast<int>(186.0 - 93.0 * std::log10(m)) : 186;
        top = std::min(186, std::max(0, top));
        raised += top < 185 ? 1 : 0;
        for (int c = 10 * k; c < std::min(616, 10 * k + 9); ++c) {
            const CColor topPixel = areaPixel(c, top);
            if (!overlaid(topPixel)) {
                ASSERT_EQ(topPixel, (CColor{190, 190, 190})) << k << " " << c;
            }
            if (top < 185 && !overlaid(areaPixel(c, 185))) {
                ASSERT_EQ(areaPixel(c, 185), (CColor{230, 230, 240})) << k << " " << c;
            }
            if (top > 0 && !overlaid(areaPixel(c, top - 1))) {
                ASSERT_NE(areaPixel(c, top - 1), (CColor{230, 230, 240})) << k << " " << c;
            }
        }
        // The gap column between bars.
        if (!overlaid(areaPixel(10 * k + 9, 185))) {
            EXPECT_NE(areaPixel(10 * k + 9, 185), (CColor{230, 230, 240})) << k;
        }
    }
    EXPECT_GT(raised, 0);  // the sine-like cycle has a fundamental that shows
}

TEST_F(WavetableArea, ASilentWavetableDrawsFlatWithBarsOnTheBottomRow) {
    model->clearPoints();
    gui->wavetableArea()->redraw();
    for (int k = 0; k < 62; ++k) {
        EXPECT_EQ(areaPixel(10 * k + 3, 186), (CColor{190, 190, 190})) << k;
        EXPECT_NE(areaPixel(10 * k + 3, 185), (CColor{230, 230, 240})) << k;
    }
    EXPECT_EQ(areaPixel(0, 94), (CColor{100, 122, 155}));    // the first previous point
    EXPECT_EQ(areaPixel(300, 93), (CColor{100, 122, 155}));  // flat at the centre
    EXPECT_EQ(areaPixel(300, 92), (CColor{255, 255, 255}));
    EXPECT_EQ(areaPixel(0, 96), (CColor{128, 0, 0}));  // the end point at 0
}

TEST_F(WavetableArea, ReadoutShowsTheCrosshairAndTheNumbers) {
    COffscreenContext context(nullptr, 627, 612, kWhiteCColor);
    gui->wavetableArea()->drawWithReadout(&context, true, 4096, 0.5f);
    const auto at = [&](int lx, int ly) { return context.image().at(4 + lx, 22 + ly); };
    const CColor cross{230, 200, 200};
    EXPECT_EQ(at(308, 10), cross);  // 4096 * 616 / 8192
    EXPECT_EQ(at(308, 185), cross);
    EXPECT_NE(at(308, 186), cross);
    EXPECT_EQ(at(20, 46), cross);  // (1 - 0.5) * 93 = 46.5
    EXPECT_EQ(at(615, 46), cross);
    if (textRenderingAvailable()) {
        bool dark = false;
        for (int x = 530; x < 590; ++x) {
            for (int y = 173; y < 182; ++y) dark = dark || at(x, y).red < 100;
        }
        EXPECT_TRUE(dark);
    }
    // Without readout no crosshair.
    gui->wavetableArea()->drawWithReadout(&context, false, 4096, 0.5f);
    EXPECT_NE(at(308, 10), cross);
}

}  // namespace
