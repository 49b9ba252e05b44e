#include <algorithm>
#include <cmath>
#include <limits>

#include "ModelFixture.h"

namespace {

using SplineRender = ModelTest;

constexpr int kSize = Wavetable::kLevel0Size;

TEST_F(SplineRender, ClearedSetIsSilent) {
    edit(1);
    m->presetSquare();
    m->clearPoints();
    const auto level = levelOf(*m, 1);
    EXPECT_TRUE(std::all_of(level.begin(), level.end(), [](float v) { return v == 0.0f; }));
}

TEST_F(SplineRender, SquarePresetIsFlatAtExactlyPlusAndMinusOne) {
    m->presetSquare();
    const auto level = levelOf(*m, 0);
    for (int k = 4; k <= 16384; ++k) ASSERT_EQ(level[k], 1.0f) << k;
    for (int k = 16388; k <= 32764; ++k) ASSERT_EQ(level[k], -1.0f) << k;
    // Ramps between the sharp points: up from 0 over samples 0..4, down over 16384..16388,
    // back to 0 at the end.
    EXPECT_EQ(level[0], 0.0f);
    for (int k = 0; k < 4; ++k) EXPECT_LT(level[k], level[k + 1]) << k;
    for (int k = 16384; k < 16388; ++k) EXPECT_GT(level[k], level[k + 1]) << k;
    for (int k = 32764; k < kSize - 1; ++k) EXPECT_LT(level[k], level[k + 1]) << k;
    EXPECT_LT(level[kSize - 1], 0.0f);
}

TEST_F(SplineRender, InitialCycleIsSmoothAndStaysInsideTheRange) {
    const auto level = levelOf(*m, 0);
    const auto [low, high] = std::minmax_element(level.begin(), level.end());
    EXPECT_LT(*high, 1.0f);
    EXPECT_GT(*low, -1.0f);
    EXPECT_GT(*high, 0.5f);
    EXPECT_LT(high - level.begin(), kSize / 2);  // peak in the first half
    EXPECT_GT(low - level.begin(), kSize / 2);   // trough in the second
    EXPECT_EQ(level[0], 0.0f);
    EXPECT_NEAR(level[16380], 0.0f, 1e-6f);  // the sharp zero crossing at x = 4095
    // Smooth: no step between neighbouring samples is larger than a sine's slope allows.
    float steepest = 0.0f;
    for (int k = 0; k + 1 < kSize; ++k) {
        steepest = std::max(steepest, std::abs(level[k + 1] - level[k]));
    }
    EXPECT_LT(steepest, 1e-3f);
}

TEST_F(SplineRender, AllWavetablesStartAsTheSameCycle) {
    for (int t = 1; t < kNumWavetables; ++t) EXPECT_EQ(levelOf(*m, t), levelOf(*m, 0)) << t;
}

TEST_F(SplineRender, InvertTurnsTheInitialCycleUpsideDown) {
    const auto before = levelOf(*m, 0);
    m->invertPoints();
    const auto after = levelOf(*m, 0);
    for (int k = 0; k < kSize; ++k) ASSERT_EQ(after[k], -before[k]) << k;
    EXPECT_EQ(pointsOf(m->points(0)).front(), kInitialCycle.front());
    EXPECT_EQ(pointsOf(m->points(0)).back(), kInitialCycle.back());
}

TEST_F(SplineRender, MultiplicityGoesFromSoftToSharp) {
    // One raised point at x = 2048 (sample 8192): the sharper, the closer the cycle gets to it.
    float peak[4] = {};
    for (int mult = 1; mult <= 3; ++mult) {
        m->clearPoints();
        m->insertPoint(2048, 1.0f, mult);
        peak[mult] = levelOf(*m, 0)[8192];
    }
    EXPECT_GT(peak[1], 0.0f);
    EXPECT_LT(peak[1], peak[2]);
    EXPECT_LT(peak[2], peak[3]);
    EXPECT_NEAR(peak[3], 1.0f, 1e-6f);
}

TEST_F(SplineRender, FullSharpSetPassesThroughEveryPoint) {
    // 100 sharp points, 300 polygon entries: the cycle passes through each point, within the
    // resolution of a float position late in the cycle.
    m->clearPoints();
    for (int j = 1; j <= kMaxPoints - 2; ++j) {
        const float y = (j % 2 == 0 ? 1.0f : -1.0f) * static_cast<float>(j) / kMaxPoints;
        ASSERT_NE(m->insertPoint(j * 82, y, 3), nullptr);
    }
    ASSERT_EQ(m->points(0).size(), kMaxPoints);
    const auto level = levelOf(*m, 0);
    for (const Point* p : m->points(0)) {
        if (p->x < kPointXMax) {
            EXPECT_NEAR(level[static_cast<std::size_t>(p->x) * 4], p->y, 2e-5f) << p->x;
        }
    }
    EXPECT_EQ(level[0], 0.0f);
    // The last sample lies within one sample of the end point, pinned at 0, on the straight ramp
    // from the point at x = 8036, y = 0.98 (624 samples away).
    EXPECT_GT(level[kSize - 1], 0.0f);
    EXPECT_LE(level[kSize - 1], 0.98f / 624.0f);
    EXPECT_TRUE(
        std::all_of(level.begin(), level.end(), [](float v) { return v >= -1.0f && v <= 1.0f; }));
}

TEST_F(SplineRender, OddSetsStayInsideTheTable) {
    // Sets the operations never make: beyond the cycle, bad multiplicities, non-finite levels,
    // more points than a record holds. Nothing is written outside the level, nothing is NaN.
    PointSet& odd = set(0);
    odd.clear();
    odd.add(-500, 0.5f, 3);
    odd.add(-20, 1.0f, 0);
    odd.add(3000, std::numeric_limits<float>::quiet_NaN(), 7);
    odd.add(4000, std::numeric_limits<float>::infinity(), -3);
    for (int x = 4100; x < 4100 + 150; ++x) odd.add(x, 0.25f, 3);
    odd.add(9000, -1.0f, 3);
    odd.add(12000, 1.0f, 3);
    const auto neighbour = levelOf(*m, 1);
    m->renderWavetable(0);
    const auto level = levelOf(*m, 0);
    EXPECT_TRUE(std::all_of(level.begin(), level.end(), [](float v) { return std::isfinite(v); }));
    EXPECT_EQ(levelOf(*m, 1), neighbour);
    const float* silence = m->level0(index(Slot::Silence));  // the slot just before
    EXPECT_TRUE(std::all_of(silence, silence + kSize, [](float v) { return v == 0.0f; }));
    m->renderWavetable(-1);  // no such wavetable: nothing happens
    m->renderWavetable(kNumWavetables);
    EXPECT_EQ(levelOf(*m, 1), neighbour);
}

TEST_F(SplineRender, TooFewPolygonEntriesLeaveTheTableAsItWas) {
    // Fewer than four entries give no spline window: the previous cycle stays.
    const auto before = levelOf(*m, 0);
    set(0).clear();
    set(0).add(0, 0.0f, 3);
    m->renderWavetable(0);
    EXPECT_EQ(levelOf(*m, 0), before);
}

TEST_F(SplineRender, BandLimitedBuildRendersTheSameLevelZero) {
    m->presetSaw();
    const auto plain = levelOf(*m, 0);
    m->writeChoice(index(Param::InterpolationType), 5);
    m->renderWavetable(0);
    EXPECT_EQ(levelOf(*m, 0), plain);
}

}  // namespace
