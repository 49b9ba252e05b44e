// The control points of one drawn wavetable while it is edited: an ordered set by x, at most one
// point per x. The set owns its points; removing a point deletes it.
#pragma once

#include <cstdint>
#include <set>

struct Point {
    std::int32_t x;             // 0..8192 across one cycle (one unit is four table samples)
    float y;                    // level -1..1
    std::int32_t multiplicity;  // 1, 2 or 3: how often the point enters the spline
};

class PointSet {
    struct ByX {
        bool operator()(const Point* a, const Point* b) const { return a->x < b->x; }
    };
    using Points = std::set<Point*, ByX>;

public:
    using const_iterator = Points::const_iterator;

    PointSet() = default;
    ~PointSet();
    PointSet(const PointSet&) = delete;
    PointSet& operator=(const PointSet&) = delete;

    int size() const noexcept { return static_cast<int>(points_.size()); }
    bool empty() const noexcept { return points_.empty(); }
    const_iterator begin() const noexcept { return points_.begin(); }
    const_iterator end() const noexcept { return points_.end(); }

    // The point at x, or null.
    Point* find(std::int32_t x) const;
    // Adds a new point unless one with this x exists; returns the point now at x.
    Point* add(std::int32_t x, float y, std::int32_t multiplicity);
    // Removes and deletes the point at x, if any.
    void erase(std::int32_t x);
    // Deletes every point.
    void clear();
    // Replaces the contents with copies of other's points.
    void copyFrom(const PointSet& other);

    Point* first() const { return points_.empty() ? nullptr : *points_.begin(); }
    Point* last() const { return points_.empty() ? nullptr : *points_.rbegin(); }
    // Neighbours of a point in x order, or null at the ends.
    Point* previous(const Point* p) const;
    Point* next(const Point* p) const;

private:
    Points points_;
};
