/*
 * Tests the edits on the point sets behind the four wavetables: insert, erase, mirror, level
 * changes, presets, copy and paste, and storing points in a program record. The edits act on the
 * wavetable picked with edit(), the first one until a test picks another, and render it again.
 * Tests therefore compare the point list, through pointsOf, and the samples, through levelOf.
 * Points reached through set() can also be changed directly, which renders nothing; some tests use
 * this to show that a refused edit did not render. Sets and records are separate: storePoints
 * writes the record and loadPoints reads it back.
 */
#include <functional>
#include <limits>
#include <string>

#include "ModelFixture.h"

namespace {

using PointEdit = ModelTest;

// A set with points of every kind between the two end points.
void fillAsymmetric(SynthModel& m) {
    // Clearing leaves the two end points, so the set ends up with six. No x is the mirror of
    // another (300 would need 7892), so a mirror shows, and 0.95 is high enough for a grow to pass
    // 1.
    m.clearPoints();
    m.insertPoint(300, 0.95f, 1);
    m.insertPoint(1500, -0.95f, 2);
    m.insertPoint(2600, 0.5f, 3);
    m.insertPoint(7000, -0.25f, 1);
}

TEST_F(PointEdit, StartsWithTheInitialCycleInEveryWavetable) {
    for (int t = 0; t < kNumWavetables; ++t) EXPECT_EQ(pointsOf(m->points(t)), kInitialCycle);
}

TEST_F(PointEdit, InsertAddsARenderedPointToTheEditedWavetableOnly) {
    edit(2);
    const auto before = levelOf(*m, 2);
    Point* p = m->insertPoint(1000, 0.5f, 3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, m->points(2).find(1000));
    EXPECT_NE(levelOf(*m, 2), before);
    // The level has four samples per unit of x, so x = 1000 is sample 4000.
    EXPECT_EQ(levelOf(*m, 2)[4000], 0.5f);  // a sharp point is passed through
    for (int t : {0, 1, 3}) EXPECT_EQ(pointsOf(m->points(t)), kInitialCycle);
}

TEST_F(PointEdit, InsertAtAnExistingXReturnsTheExistingPointAndChangesNothing) {
    Point* existing = set(0).find(2047);
    // The new level and multiplicity are dropped: a second insert is no way to change a point.
    Point* p = m->insertPoint(2047, -0.5f, 3);
    EXPECT_EQ(p, existing);
    EXPECT_EQ(pointsOf(m->points(0)), kInitialCycle);
}

TEST_F(PointEdit, InsertOutsideTheCycleIsRefused) {
    EXPECT_EQ(m->insertPoint(-1, 0.5f, 1), nullptr);
    EXPECT_EQ(m->insertPoint(kPointXMax + 1, 0.5f, 1), nullptr);
    EXPECT_EQ(pointsOf(m->points(0)), kInitialCycle);
}

TEST_F(PointEdit, InsertHoldsBadValuesInTheirRanges) {
    // NaN becomes 0 and multiplicity 0 becomes 1; below, 7.0 and 9 are held at 1.0 and 3.
    Point* nan = m->insertPoint(100, std::numeric_limits<float>::quiet_NaN(), 0);
    ASSERT_NE(nan, nullptr);
    EXPECT_EQ(nan->y, 0.0f);
    EXPECT_EQ(nan->multiplicity, 1);
    Point* loud = m->insertPoint(200, 7.0f, 9);
    ASSERT_NE(loud, nullptr);
    EXPECT_EQ(loud->y, 1.0f);
    EXPECT_EQ(loud->multiplicity, 3);
}

TEST_F(PointEdit, AFullSetRefusesThe101stPointWithoutRendering) {
    m->clearPoints();
    // Two end points plus 98 inserts make 100, the last at x = 7840, so 8100 below is a free place
    // inside the cycle and only the full set can refuse it.
    for (int x = 80; set(0).size() < kMaxPoints; x += 80) m->insertPoint(x, 0.5f, 1);
    ASSERT_EQ(set(0).size(), kMaxPoints);
    // Changed in place, as the editor does, but not rendered: a render would show it.
    set(0).find(80)->y = -1.0f;
    const auto before = levelOf(*m, 0);
    EXPECT_EQ(m->insertPoint(8100, 0.25f, 1), nullptr);
    // A full set refuses even an x that it already holds, where a set with room returns the
    // existing point.
    EXPECT_EQ(m->insertPoint(80, 0.25f, 1), nullptr);
    EXPECT_EQ(set(0).size(), kMaxPoints);
    EXPECT_EQ(set(0).find(8100), nullptr);
    EXPECT_EQ(levelOf(*m, 0), before);
}

TEST_F(PointEdit, EraseRemovesAnInteriorPointAndKeepsTheEnds) {
    m->erasePoint(set(0).find(2047));
    EXPECT_EQ(pointsOf(m->points(0)),
              (std::vector<PointTuple>{
                  {0, 0.0f, 3}, {4095, 0.0f, 3}, {6143, -1.0f, 1}, {8192, 0.0f, 3}}));
    const auto level = levelOf(*m, 0);  // the positive half is gone: flat between sharp zeros
    // Sample 16380 is x = 4095, the sharp zero crossing, at four samples per x.
    for (int k = 0; k <= 16380; ++k) ASSERT_EQ(level[k], 0.0f) << k;
    // Erasing an end point or null is ignored, so the count stays at the four points left by the
    // first erase.
    m->erasePoint(set(0).first());
    m->erasePoint(set(0).last());
    m->erasePoint(nullptr);
    EXPECT_EQ(m->points(0).size(), 4);
    EXPECT_EQ(m->points(0).first()->x, 0);
    EXPECT_EQ(m->points(0).last()->x, kPointXMax);
}

TEST_F(PointEdit, MirrorReflectsAroundTheMiddleAndTwiceIsIdentity) {
    fillAsymmetric(*m);
    const auto start = pointsOf(m->points(0));
    const auto startLevel = levelOf(*m, 0);
    m->mirrorPoints();
    const auto once = pointsOf(m->points(0));
    ASSERT_EQ(once.size(), start.size());
    for (std::size_t i = 0; i < start.size(); ++i) {
        // Mirroring reverses the order: the point at 300 moves to 7892 and goes from second to
        // second last, so entry i is compared with the one as far from the other end.
        const auto& [x, y, mult] = start[start.size() - 1 - i];
        EXPECT_EQ(once[i], (PointTuple{kPointXMax - x, y, mult}));
    }
    m->mirrorPoints();
    EXPECT_EQ(pointsOf(m->points(0)), start);
    EXPECT_EQ(levelOf(*m, 0), startLevel);
}

TEST_F(PointEdit, MirrorRendersAsInsertingTheMirroredPointsOneByOne) {
    fillAsymmetric(*m);
    const auto start = pointsOf(m->points(0));
    m->mirrorPoints();
    // The set is emptied with clear(), not clearPoints(), so it has no end points either. They
    // come from the loop, which inserts from x = 8192 down to 0 and so also shows that the set
    // sorts by itself.
    edit(1);
    set(1).clear();
    for (const auto& [x, y, mult] : start) m->insertPoint(kPointXMax - x, y, mult);
    EXPECT_EQ(pointsOf(m->points(1)), pointsOf(m->points(0)));
    EXPECT_EQ(levelOf(*m, 1), levelOf(*m, 0));
}

// Each operation that changes the levels of the interior points, and what it does to one.
struct LevelEdit {
    const char* name;
    void (SynthModel::*op)();
    // Gives the new level of one point. The results are compared exactly, so its constants must be
    // the same floats that the operation multiplies by.
    std::function<float(float)> expected;
    // Found by GoogleTest through the argument type; a failure then prints the name instead of raw
    // bytes.
    friend void PrintTo(const LevelEdit& e, std::ostream* os) { *os << e.name; }
};

class InteriorLevelEdit : public ModelTest, public ::testing::WithParamInterface<LevelEdit> {};

TEST_P(InteriorLevelEdit, ChangesEveryPointButTheEnds) {
    fillAsymmetric(*m);
    // End levels made visible, so that an edit that touches them shows.
    set(0).first()->y = 0.75f;
    set(0).last()->y = -0.75f;
    // Taken after the end levels were changed, so a grow that touched the first point would show
    // as 0.825 instead of 0.75.
    const auto before = pointsOf(m->points(0));
    (m.get()->*GetParam().op)();
    const auto after = pointsOf(m->points(0));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.front(), before.front());
    EXPECT_EQ(after.back(), before.back());
    // Skips the first and last entries. Writing i + 1 < size avoids size - 1, which would wrap
    // around for an empty list.
    for (std::size_t i = 1; i + 1 < before.size(); ++i) {
        const auto& [x, y, mult] = before[i];
        EXPECT_EQ(after[i], (PointTuple{x, GetParam().expected(y), mult})) << "point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, InteriorLevelEdit,
    ::testing::Values(LevelEdit{"invert", &SynthModel::invertPoints, [](float y) { return -y; }},
                      LevelEdit{"shrink", &SynthModel::shrinkPoints,
                                [](float y) { return y * 0.9090908765792847f; }},
                      // 0.95 and -0.95 grow past the range and are held at 1 and -1.
                      LevelEdit{"grow", &SynthModel::growPoints,
                                [](float y) {
                                    // For example 0.95 grows to about 1.045 and is held at 1,
                                    // while -0.25 becomes about -0.275.
                                    const float grown = y * 1.100000023841858f;
                                    return grown > 1.0f ? 1.0f : (grown < -1.0f ? -1.0f : grown);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointEdit, GrowHoldsTheLevelAtPlusAndMinusOne) {
    fillAsymmetric(*m);
    m->growPoints();
    EXPECT_EQ(set(0).find(300)->y, 1.0f);
    EXPECT_EQ(set(0).find(1500)->y, -1.0f);
    EXPECT_EQ(set(0).find(2600)->y, 0.5f * 1.100000023841858f);
}

// The order matters: 0.95 shrinks to about 0.864 and grows back without reaching 1. Growing first
// would cut it to 1, and the shrink would then give about 0.909. The rounding of two float
// products is why the last checks are EXPECT_NEAR.
TEST_F(PointEdit, ShrinkThenGrowComesBackCloseToTheStart) {
    fillAsymmetric(*m);
    m->shrinkPoints();
    EXPECT_EQ(set(0).find(2600)->y, 0.5f * 0.9090908765792847f);
    m->growPoints();
    EXPECT_NEAR(set(0).find(2600)->y, 0.5f, 1e-6f);
    EXPECT_NEAR(set(0).find(300)->y, 0.95f, 1e-6f);
}

// The presets, as point lists between the two sharp end points.
struct Preset {
    const char* name;
    void (SynthModel::*op)();
    // Leaves out the two end points; the tests add them or rely on clearPoints to keep them.
    std::vector<PointTuple> interior;
    friend void PrintTo(const Preset& p, std::ostream* os) { *os << p.name; }
};

class Presets : public ModelTest, public ::testing::WithParamInterface<Preset> {};

TEST_P(Presets, ReplaceThePointsOfTheEditedWavetable) {
    edit(1);
    // Starts from other points, so one that the preset failed to remove would show up in the
    // comparison.
    fillAsymmetric(*m);
    (m.get()->*GetParam().op)();
    std::vector<PointTuple> expected{{0, 0.0f, 3}};
    expected.insert(expected.end(), GetParam().interior.begin(), GetParam().interior.end());
    expected.push_back({kPointXMax, 0.0f, 3});
    EXPECT_EQ(pointsOf(m->points(1)), expected);
    EXPECT_EQ(pointsOf(m->points(0)), kInitialCycle);
}

// A preset must give the same samples as building its list by hand, compared exactly on two
// separate wavetables.
TEST_P(Presets, RenderAsClearingAndInsertingOneByOne) {
    edit(1);
    (m.get()->*GetParam().op)();
    edit(2);
    m->clearPoints();
    for (const auto& [x, y, mult] : GetParam().interior) m->insertPoint(x, y, mult);
    EXPECT_EQ(pointsOf(m->points(2)), pointsOf(m->points(1)));
    EXPECT_EQ(levelOf(*m, 2), levelOf(*m, 1));
}

// Sharp points one unit apart make the jumps: square drops from 1 to -1 between 4096 and 4097,
// pulse between 819 and 820, about a tenth of the way through the cycle. Saw runs straight from 1
// at x = 1 to -1 at 8191.
INSTANTIATE_TEST_SUITE_P(
    All, Presets,
    ::testing::Values(Preset{"clear", &SynthModel::clearPoints, {}},
                      Preset{"sine",
                             &SynthModel::presetSine,
                             {{2047, 1.0f, 1}, {4095, 0.0f, 3}, {6143, -1.0f, 1}}},
                      Preset{"saw", &SynthModel::presetSaw, {{1, 1.0f, 3}, {8191, -1.0f, 3}}},
                      Preset{"square",
                             &SynthModel::presetSquare,
                             {{1, 1.0f, 3}, {4096, 1.0f, 3}, {4097, -1.0f, 3}, {8191, -1.0f, 3}}},
                      Preset{"pulse",
                             &SynthModel::presetPulse,
                             {{1, 1.0f, 3}, {819, 1.0f, 3}, {820, -1.0f, 3}, {8191, -1.0f, 3}}},
                      Preset{"triangle",
                             &SynthModel::presetTriangle,
                             {{2047, 1.0f, 3}, {4095, 0.0f, 3}, {6143, -1.0f, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointEdit, EditsActOnTheVisibleWavetableClampedToTheFour) {
    // The count tells which set was hit: the initial cycle has five points, saw four and square
    // six. So 7 acts on index 3 and -2 on index 0.
    edit(7);  // out of range: the last wavetable
    m->presetSaw();
    EXPECT_EQ(m->points(3).size(), 4);
    edit(-2);
    m->presetSquare();
    EXPECT_EQ(m->points(0).size(), 6);
    EXPECT_EQ(pointsOf(m->points(1)), kInitialCycle);
    EXPECT_EQ(pointsOf(m->points(2)), kInitialCycle);
}

TEST_F(PointEdit, CopyAndPasteCarryAWavetableToAnother) {
    edit(0);
    fillAsymmetric(*m);
    const auto copied = pointsOf(m->points(0));
    EXPECT_FALSE(m->hasClipboard());
    m->copyPoints();
    EXPECT_TRUE(m->hasClipboard());
    edit(2);
    m->pastePoints();
    EXPECT_EQ(pointsOf(m->points(2)), copied);
    // Paste renders too, so the target's samples match the source without a separate call.
    EXPECT_EQ(levelOf(*m, 2), levelOf(*m, 0));
    EXPECT_EQ(pointsOf(m->clipboard()), copied);
    // The copies are the wavetable's own: changing them leaves the clipboard alone.
    m->invertPoints();
    EXPECT_EQ(pointsOf(m->clipboard()), copied);
    // Invert keeps x, so both sets still have a point at 300, but they are two different objects.
    EXPECT_NE(m->points(2).find(300), m->clipboard().find(300));
}

TEST_F(PointEdit, PasteWithAnEmptyClipboardChangesNothing) {
    edit(1);
    set(1).find(2047)->y = 0.25f;  // not rendered: a render would show it
    const auto before = pointsOf(m->points(1));
    const auto level = levelOf(*m, 1);
    m->pastePoints();
    EXPECT_EQ(pointsOf(m->points(1)), before);
    EXPECT_EQ(levelOf(*m, 1), level);
}

TEST_F(PointEdit, InitProgramMarksTheClipboardEmptyButKeepsItsPoints) {
    m->copyPoints();
    // Program 3 is not the one being edited, yet the mark is cleared. Use hasClipboard to ask
    // whether a paste will work, not the size of the clipboard set.
    m->initProgram(3);
    EXPECT_FALSE(m->hasClipboard());
    EXPECT_EQ(pointsOf(m->clipboard()), kInitialCycle);
}

TEST_F(PointEdit, NoEditMovesOrDeletesTheEndPoints) {
    // The end points are looked up when each edit runs, not when the list is made, so a lambda
    // does not hold a pointer from before an earlier edit.
    const std::vector<std::function<void()>> edits = {
        [&] { m->insertPoint(0, 0.5f, 1); },
        [&] { m->insertPoint(kPointXMax, 0.5f, 1); },
        [&] { m->erasePoint(m->points(0).first()); },
        [&] { m->erasePoint(m->points(0).last()); },
        [&] { m->invertPoints(); },
        [&] { m->shrinkPoints(); },
        [&] { m->growPoints(); },
        [&] { m->mirrorPoints(); },
        [&] { m->presetSine(); },
        [&] { m->presetPulse(); },
        [&] { m->clearPoints(); },
        [&] {
            m->copyPoints();
            m->pastePoints();
        },
    };
    fillAsymmetric(*m);
    // The edits run one after another on the same set, so each also meets what the earlier ones
    // left behind.
    for (std::size_t i = 0; i < edits.size(); ++i) {
        edits[i]();
        EXPECT_EQ(pointsOf(m->points(0)).front(), (PointTuple{0, 0.0f, 3})) << "edit " << i;
        EXPECT_EQ(pointsOf(m->points(0)).back(), (PointTuple{kPointXMax, 0.0f, 3})) << "edit " << i;
    }
}

TEST_F(PointEdit, StorePointsWritesEachSetInAscendingX) {
    edit(1);
    m->clearPoints();  // wavetable 2: two points
    edit(3);
    m->insertPoint(5000, 0.5f, 2);  // wavetable 4: seven points, inserted out of order
    m->insertPoint(100, -0.5f, 1);
    // Stores the sets of all wavetables, not just the visible one; until then the record does not
    // have these edits.
    m->storePoints(0);

    const ProgramRecord& record = m->program(0);
    EXPECT_EQ(record.pointCounts[0], 5);
    EXPECT_EQ(record.pointCounts[1], 2);
    EXPECT_EQ(record.pointCounts[3], 7);
    for (int t : {0, 1, 3}) {
        const auto expected = pointsOf(m->points(t));
        // The set is in ascending x, so the record must be too: 100 comes before 5000 although it
        // was inserted after it.
        for (int j = 0; j < record.pointCounts[t]; ++j) {
            const StoredPoint& p = record.points[t][j];
            EXPECT_EQ((PointTuple{p.x, p.y, p.multiplicity}), expected[j]) << t << "/" << j;
        }
    }
    // Entries above the count keep what they held.
    for (int j = 2; j < 5; ++j) {
        // Wavetable 2 shrank from five points to two, so entries 2 to 4 still show the initial
        // cycle. Readers must stop at pointCounts.
        const StoredPoint& p = record.points[1][j];
        EXPECT_EQ((PointTuple{p.x, p.y, p.multiplicity}), kInitialCycle[j]);
    }
    // Only the named program is written; out-of-range numbers write nothing.
    EXPECT_EQ(m->program(1).pointCounts[3], 5);
    m->storePoints(-1);
    m->storePoints(kNumPrograms);
}

TEST_F(PointEdit, StoredPointsComeBackThroughLoadPoints) {
    edit(2);
    fillAsymmetric(*m);
    const auto edited = pointsOf(m->points(2));
    const auto level = levelOf(*m, 2);
    m->storePoints(0);
    // Changes both the points and the samples, so the comparisons below pass only if loadPoints
    // restores the set and renders it.
    m->presetSaw();
    m->loadPoints();
    EXPECT_EQ(pointsOf(m->points(2)), edited);
    EXPECT_EQ(levelOf(*m, 2), level);
}

}  // namespace
