/*
 * Checks the lookup table that a SynthModel builds for each mod route from its start, end and
 * middle-point fields. A test writes the five fields with setRoute, has the table built by
 * renderModResponse and reads it back as doubles; render does all three steps. Amounts run from 0
 * to 127 and table values from 0 to 1, so an amount of 64 reads as 64/127, about 0.504. Writing
 * fields and building the table are separate calls, so a new test must render before it reads.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "ModelFixture.h"

namespace {

constexpr int kLast = kResponseSize - 1;

struct Route {
    std::int32_t start, end, midX, midY, midMultiplicity;
};

class ModResponse : public ModelTest {
protected:
    // Fills in the fields without building the table; the caller follows with renderModResponse,
    // as render does.
    void setRoute(int c, Route r) {
        m->writeModRow(ModRow::StartAmount, c, r.start);
        m->writeModRow(ModRow::EndAmount, c, r.end);
        m->writeModRow(ModRow::MidX, c, r.midX);
        m->writeModRow(ModRow::MidY, c, r.midY);
        m->writeModRow(ModRow::MidMultiplicity, c, r.midMultiplicity);
    }
    // Returns a copy, so a result kept by a test still holds the old values after the next render.
    std::array<double, kResponseSize> table(int c) const {
        std::array<double, kResponseSize> t{};
        for (int k = 0; k < kResponseSize; ++k) t[k] = m->readModResponse(c, k);
        return t;
    }
    std::array<double, kResponseSize> render(int c, Route r) {
        setRoute(c, r);
        m->renderModResponse(c);
        return table(c);
    }
};

// Largest distance of t[a..b] from the straight line through t[a] and t[b].
double bendOf(const std::array<double, kResponseSize>& t, int a, int b) {
    // Needs a < b, because the line divides by b - a. The two ends lie on the line by construction
    // and add nothing.
    double worst = 0.0;
    for (int k = a; k <= b; ++k) {
        const double line = t[a] + (t[b] - t[a]) * (k - a) / (b - a);
        worst = std::max(worst, std::abs(t[k] - line));
    }
    return worst;
}

TEST_F(ModResponse, DefaultRouteRisesNearlyStraightFromZeroToOne) {
    for (int c = 0; c < kNumRoutes; ++c) {
        // Read without a render: the fixture's new model already has its tables built.
        const auto t = table(c);
        EXPECT_EQ(t[0], 0.0) << c;
        EXPECT_NEAR(t[kLast], 1.0, 1e-9) << c;
        // The inner entries get a wide tolerance because the default route bends slightly; the
        // ends are held tightly.
        for (int k = 0; k < kResponseSize; ++k) EXPECT_NEAR(t[k], k / 127.0, 0.01) << k;
        for (int k = 0; k < kLast; ++k) EXPECT_LT(t[k], t[k + 1]) << k;
    }
}

TEST_F(ModResponse, WithoutAMiddlePointTheTableIsAStraightLine) {
    // With multiplicity 0 the middle point (64, 64) has no effect, so entry 32 is simply 95/127.
    const auto t = render(1, {127, 0, 64, 64, 0});
    EXPECT_EQ(t[0], 1.0);
    for (int k = 0; k < kResponseSize; ++k) EXPECT_NEAR(t[k], (127 - k) / 127.0, 1e-12) << k;
}

TEST_F(ModResponse, ASharpMiddlePointGivesTwoStraightPieces) {
    // Three copies make the curve reach the point: up from 64/127 to 1.0 at entry 32, then back
    // down to 64/127.
    const auto t = render(2, {64, 64, 32, 127, 3});
    EXPECT_NEAR(t[0], 64 / 127.0, 1e-7);
    EXPECT_NEAR(t[32], 1.0, 1e-9);
    EXPECT_NEAR(t[kLast], 64 / 127.0, 1e-7);
    EXPECT_LT(bendOf(t, 0, 32), 1e-9);
    EXPECT_LT(bendOf(t, 32, kLast), 1e-9);
}

TEST_F(ModResponse, MiddlePointPullsHarderWithEachCopy) {
    // At the middle point: no copy gives the straight line, three copies reach the point.
    double atMid[4];
    // Start and end are both 0, so whatever rises above 0 at entry 40 comes from the middle point
    // alone.
    for (int copies = 0; copies <= 3; ++copies) {
        atMid[copies] = render(0, {0, 0, 40, 127, copies})[40];
    }
    EXPECT_NEAR(atMid[0], 0.0, 1e-12);
    EXPECT_GT(atMid[1], 0.0);
    EXPECT_LT(atMid[1], atMid[2]);
    EXPECT_LT(atMid[2], atMid[3]);
    EXPECT_NEAR(atMid[3], 1.0, 1e-9);
}

TEST_F(ModResponse, EveryRouteShapeStartsAndEndsAtItsAmountsInsideZeroToOne) {
    for (int start : {0, 50, 127}) {
        for (int end : {0, 90, 127}) {
            for (int midX : {1, 64, 126}) {
                for (int midY : {0, 127}) {
                    for (int copies = 0; copies <= 3; ++copies) {
                        const auto t = render(3, {start, end, midX, midY, copies});
                        SCOPED_TRACE(::testing::Message() << start << " " << end << " " << midX
                                                          << " " << midY << " " << copies);
                        // A middle point next to an end pulls the end entry with it.
                        if (midX == 64) {
                            EXPECT_NEAR(t[0], start / 127.0, 1e-7);
                            EXPECT_NEAR(t[kLast], end / 127.0, 1e-6);
                        }
                        for (double v : t) ASSERT_TRUE(v >= 0.0 && v <= 1.0) << v;
                    }
                }
            }
        }
    }
}

TEST_F(ModResponse, SourceAndDestinationDoNotShapeTheTable) {
    const auto before = render(1, {20, 100, 90, 10, 2});
    m->writeModRow(ModRow::Source, 1, 7);
    m->writeModRow(ModRow::Destination, 1, 5);
    m->renderModResponse(1);
    EXPECT_EQ(table(1), before);
}

TEST_F(ModResponse, RoutesAreIndependent) {
    // One table serves as the reference for routes 0, 1 and 3, since they all still have the
    // default fields.
    const auto others = table(0);
    render(2, {127, 0, 10, 120, 3});
    for (int c : {0, 1, 3}) EXPECT_EQ(table(c), others) << c;
}

TEST_F(ModResponse, MultiplicitiesBeyondTheRangeRenderAsTheNearestValid) {
    const auto sharp = render(0, {10, 110, 70, 5, 3});
    EXPECT_EQ(render(0, {10, 110, 70, 5, 7}), sharp);
    EXPECT_EQ(render(0, {10, 110, 70, 5, 1 << 30}), sharp);
    const auto none = render(0, {10, 110, 70, 5, 0});
    EXPECT_EQ(render(0, {10, 110, 70, 5, -4}), none);
}

TEST_F(ModResponse, FieldsOutsideTheirRangesGiveATableInZeroToOne) {
    // The last route spans the whole 32-bit range, where even end minus start does not fit in an
    // int32.
    for (Route r : {Route{-50, 1000, 500, 64, 3}, Route{1000, -1, -20, 4000, 2},
                    Route{INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 1}}) {
        const auto t = render(0, r);
        // Written as v >= 0 && v <= 1, so a NaN fails as well.
        for (double v : t) ASSERT_TRUE(v >= 0.0 && v <= 1.0) << v;
    }
    // Stored unchanged in the record.
    EXPECT_EQ(m->readModRow(ModRow::MidX, 0), INT32_MAX);
    m->renderModResponse(-1);  // no such route: nothing happens
    m->renderModResponse(kNumRoutes);
}

TEST_F(ModResponse, LoadingAProgramRebuildsItsTables) {
    render(0, {127, 0, 64, 64, 0});
    render(3, {30, 30, 64, 127, 3});
    m->switchProgram(1);  // an initial program: default routes
    for (int c = 0; c < kNumRoutes; ++c) {
        EXPECT_EQ(table(c)[0], 0.0) << c;
        EXPECT_NEAR(table(c)[kLast], 1.0, 1e-9) << c;
    }
    // Going back brings the edited routes with it: route 0 starts at 127, so entry 0 is 1.0, and
    // route 3 peaks at its middle point, entry 64.
    m->switchProgram(0);
    EXPECT_EQ(table(0)[0], 1.0);
    EXPECT_NEAR(table(3)[64], 1.0, 1e-9);
}

}  // namespace
