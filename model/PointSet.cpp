/*
 * Keeps control points as heap objects in a set ordered by x, so a Point keeps its address while
 * others come and go. Lookups compare through a stack Point used as the key, and each removal
 * deletes what an insertion allocated. Callers may change a found point's y or multiplicity, but a
 * changed x would break the ordering.
 */
#include "model/PointSet.h"

#include <iterator>

PointSet::~PointSet() { clear(); }

Point* PointSet::find(std::int32_t x) const {
    Point key{x, 0.0f, 0};  // only x takes part in the ordering
    auto it = points_.find(&key);
    return it == points_.end() ? nullptr : *it;
}

Point* PointSet::add(std::int32_t x, float y, std::int32_t multiplicity) {
    if (Point* existing = find(x)) {
        return existing;
    }
    auto* point = new Point{x, y, multiplicity};
    try {
        points_.insert(point);
    } catch (...) {
        delete point;
        throw;
    }
    return point;
}

void PointSet::erase(std::int32_t x) {
    Point key{x, 0.0f, 0};
    auto it = points_.find(&key);
    if (it == points_.end()) {
        return;
    }
    Point* point = *it;
    // Erasing through the iterator invalidates it, hence the pointer saved beforehand.
    points_.erase(it);
    delete point;
}

void PointSet::clear() {
    for (Point* point : points_) {
        delete point;
    }
    points_.clear();
}

void PointSet::copyFrom(const PointSet& other) {
    if (&other == this) {
        return;
    }
    // If a later allocation throws, the old points are gone and the copies made so far stay.
    clear();
    // The source is already in x order: each copy goes to the end.
    for (const Point* point : other.points_) {
        auto* copy = new Point{*point};
        try {
            points_.insert(points_.end(), copy);
        } catch (...) {
            delete copy;
            throw;
        }
    }
}

Point* PointSet::previous(const Point* p) const {
    if (p == nullptr) {
        return nullptr;
    }
    // Only p's x is used, so p may belong to another set.
    Point key{p->x, 0.0f, 0};
    auto it = points_.find(&key);
    if (it == points_.end() || it == points_.begin()) {
        return nullptr;
    }
    return *std::prev(it);
}

Point* PointSet::next(const Point* p) const {
    if (p == nullptr) {
        return nullptr;
    }
    Point key{p->x, 0.0f, 0};
    auto it = points_.find(&key);
    if (it == points_.end()) {
        return nullptr;
    }
    ++it;
    return it == points_.end() ? nullptr : *it;
}
