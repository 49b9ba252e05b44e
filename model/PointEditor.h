// The control points of the current program's four drawn wavetables while they are edited, the
// clipboard, and the spline that turns a set of points into one cycle of level 0.
//
// Threads: non-audio threads, one at a time (the model's edit lock); a reference to a point or a
// set stays valid only while that lock is held, since another thread may replace the points.
// The audio thread never touches the points: it plays the levels built from the rendered cycle.
#pragma once

#include <cstdint>

#include "model/PointSet.h"
#include "model/ProgramRecord.h"

class PointEditor {
public:
    // The preset shapes of the toolbar.
    enum class Preset { Sine, Saw, Square, Pulse, Triangle };

    const PointSet& points(int t) const { return sets[t]; }
    PointSet& editable(int t) { return sets[t]; }
    const PointSet& clipboard() const { return clipboardSet; }
    bool hasClipboard() const noexcept { return clipboardFull; }
    // Marks the clipboard empty; its points stay until the next copy.
    void forgetClipboard() noexcept { clipboardFull = false; }

    // The edits of wavetable t. Each returns true when the set changed and its cycle must be
    // rendered again.
    // A new point, or the one already at x (unchanged); null when the set is full or x lies
    // outside the cycle. `added` tells whether the set changed.
    Point* insert(int t, std::int32_t x, float y, std::int32_t multiplicity, bool& added);
    bool erase(int t, const Point* point);  // never an end point
    bool mirror(int t);
    bool invert(int t);
    bool shrink(int t);
    bool grow(int t);
    bool clear(int t);
    bool preset(int t, Preset shape);
    void copy(int t);
    bool paste(int t);  // false with an empty clipboard

    // Replaces set t with the stored points (count limited to 0..100).
    void load(int t, const StoredPoint* stored, int count);
    // Writes set t into the record, each word whole (a host may be copying the record).
    void store(int t, ProgramRecord& record) const noexcept;
    // Renders set t into level 0 of its slot (32768 samples). Samples the spline does not reach
    // keep their values.
    void renderSpline(int t, float* level0) const noexcept;

private:
    PointSet sets[kNumWavetables];
    PointSet clipboardSet;
    bool clipboardFull = false;
};
