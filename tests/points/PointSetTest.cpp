/*
 * Checks PointSet on its own, without a model or any rendering. The set keeps points in ascending
 * x with one per x, finds and erases them by x, and steps between neighbours by pointer. It stores
 * levels as given, even 20.0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "model/PointSet.h"

namespace {

std::vector<std::int32_t> xsOf(const PointSet& set) {
    std::vector<std::int32_t> xs;
    for (const Point* p : set) xs.push_back(p->x);
    return xs;
}

TEST(PointSet, KeepsPointsInAscendingXWithOnePerX) {
    PointSet set;
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.first(), nullptr);
    EXPECT_EQ(set.last(), nullptr);
    // Adds out of order and repeats 4000, so five calls leave four points.
    for (int x : {4000, 0, 8192, 17, 4000}) set.add(x, 0.25f, 2);
    EXPECT_EQ(xsOf(set), (std::vector<std::int32_t>{0, 17, 4000, 8192}));
    EXPECT_EQ(set.first()->x, 0);
    EXPECT_EQ(set.last()->x, 8192);
}

TEST(PointSet, AddAtAnExistingXReturnsThePointThereUnchanged) {
    PointSet set;
    Point* first = set.add(100, 0.5f, 1);
    Point* again = set.add(100, -0.75f, 3);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->y, 0.5f);
    EXPECT_EQ(again->multiplicity, 1);
    EXPECT_EQ(set.size(), 1);
}

TEST(PointSet, FindEraseAndNeighbours) {
    PointSet set;
    for (int x : {0, 10, 20, 30}) set.add(x, static_cast<float>(x), 1);
    Point* p20 = set.find(20);
    ASSERT_NE(p20, nullptr);
    EXPECT_EQ(p20->y, 20.0f);
    EXPECT_EQ(set.find(15), nullptr);
    EXPECT_EQ(set.previous(p20)->x, 10);
    EXPECT_EQ(set.next(p20)->x, 30);
    EXPECT_EQ(set.previous(set.first()), nullptr);
    EXPECT_EQ(set.next(set.last()), nullptr);
    // A null argument gives null, so stepping past the end stays harmless.
    EXPECT_EQ(set.next(nullptr), nullptr);

    set.erase(20);
    set.erase(25);  // absent: nothing happens
    EXPECT_EQ(xsOf(set), (std::vector<std::int32_t>{0, 10, 30}));
    // The neighbours of the erased point are now next to each other.
    EXPECT_EQ(set.next(set.find(10))->x, 30);
    set.clear();
    EXPECT_TRUE(set.empty());
}

TEST(PointSet, CopyFromMakesIndependentCopies) {
    PointSet source;
    source.add(0, 0.0f, 3);
    source.add(500, 0.5f, 2);
    source.add(8192, 0.0f, 3);
    PointSet copy;
    copy.add(42, 1.0f, 1);  // replaced by the copy
    copy.copyFrom(source);
    EXPECT_EQ(xsOf(copy), (std::vector<std::int32_t>{0, 500, 8192}));
    // The copy owns different Point objects, so the level change below must not reach the source.
    EXPECT_NE(copy.find(500), source.find(500));
    copy.find(500)->y = -1.0f;
    EXPECT_EQ(source.find(500)->y, 0.5f);
    EXPECT_EQ(copy.find(500)->multiplicity, 2);

    // An implementation that cleared the target before reading the source would lose all three
    // points here.
    copy.copyFrom(copy);  // onto itself: unchanged
    EXPECT_EQ(copy.size(), 3);
    EXPECT_EQ(copy.find(500)->y, -1.0f);
}

}  // namespace
