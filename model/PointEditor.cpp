#include "model/PointEditor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <span>
#include <vector>

#include "model/BSpline.h"
#include "wavetable/MipLevels.h"

namespace {

constexpr int kMaxPolygon = kMaxPoints * kMaxMultiplicity;            // control polygon entries
constexpr int kSamplesPerUnit = Wavetable::kLevel0Size / kPointXMax;  // 4 samples per x unit
constexpr float kShrinkFactor = 0.9090908765792847f;                  // float nearest 1/1.1
constexpr float kGrowFactor = 1.100000023841858f;                     // float nearest 1.1

// A point's values, apart from any set.
struct PointValues {
    std::int32_t x;
    float y;
    std::int32_t multiplicity;
};

constexpr PointValues kSinePoints[] = {{2047, 1.0f, 1}, {4095, 0.0f, 3}, {6143, -1.0f, 1}};
constexpr PointValues kSawPoints[] = {{1, 1.0f, 3}, {8191, -1.0f, 3}};
constexpr PointValues kSquarePoints[] = {
    {1, 1.0f, 3}, {4096, 1.0f, 3}, {4097, -1.0f, 3}, {8191, -1.0f, 3}};
// A pulse of one tenth of the cycle.
constexpr PointValues kPulsePoints[] = {
    {1, 1.0f, 3}, {819, 1.0f, 3}, {820, -1.0f, 3}, {8191, -1.0f, 3}};
constexpr PointValues kTrianglePoints[] = {{2047, 1.0f, 3}, {4095, 0.0f, 3}, {6143, -1.0f, 3}};

std::span<const PointValues> presetPoints(PointEditor::Preset shape) {
    switch (shape) {
    case PointEditor::Preset::Sine:
        return kSinePoints;
    case PointEditor::Preset::Saw:
        return kSawPoints;
    case PointEditor::Preset::Square:
        return kSquarePoints;
    case PointEditor::Preset::Pulse:
        return kPulsePoints;
    case PointEditor::Preset::Triangle:
        return kTrianglePoints;
    }
    return kSinePoints;
}

// A level fit for a point: non-finite reads as 0, the rest is held to -1..1.
float saneLevel(float y) { return std::isfinite(y) ? std::clamp(y, -1.0f, 1.0f) : 0.0f; }

// Interior points of a set: all but the first and the last, which stay pinned.
template <typename Edit>
void forInteriorPoints(const PointSet& set, Edit edit) {
    const Point* first = set.first();
    const Point* last = set.last();
    for (Point* point : set) {
        if (point != first && point != last) {
            edit(*point);
        }
    }
}

// The two sharp end points at level 0 that every set holds.
void addEndPoints(PointSet& set) {
    set.add(0, 0.0f, kMaxMultiplicity);
    set.add(kPointXMax, 0.0f, kMaxMultiplicity);
}

// A word of the bank written whole: a host may be copying the record as a chunk meanwhile.
template <typename T>
void storeWhole(T& target, T value) noexcept {
    std::atomic_ref<T>(target).store(value, std::memory_order_relaxed);
}

}  // namespace

Point* PointEditor::insert(int t, std::int32_t x, float y, std::int32_t multiplicity, bool& added) {
    added = false;
    PointSet& set = sets[t];
    if (set.size() >= kMaxPoints || x < 0 || x > kPointXMax) {
        return nullptr;
    }
    if (Point* existing = set.find(x)) {
        return existing;  // the set keeps its point unchanged
    }
    added = true;
    return set.add(x, saneLevel(y), std::clamp(multiplicity, kMinMultiplicity, kMaxMultiplicity));
}

bool PointEditor::erase(int t, const Point* point) {
    if (point == nullptr) {
        return false;
    }
    PointSet& set = sets[t];
    const std::int32_t x = point->x;  // read before the point may be deleted
    const Point* target = set.find(x);
    if (target == nullptr || target == set.first() || target == set.last()) {
        return false;  // not in the set, or an end point: nothing to do
    }
    set.erase(x);
    return true;
}

// Like the presets, the mirrored set is built whole and rendered once: the tables of a
// point-by-point rebuild would only be heard as glitches, and the last one is the same.
bool PointEditor::mirror(int t) {
    PointSet& set = sets[t];
    std::vector<PointValues> mirrored;
    mirrored.reserve(static_cast<std::size_t>(set.size()));
    for (const Point* point : set) {
        mirrored.push_back({kPointXMax - point->x, point->y, point->multiplicity});
    }
    set.clear();
    for (const PointValues& p : mirrored) {
        set.add(p.x, p.y, p.multiplicity);
    }
    return true;
}

bool PointEditor::invert(int t) {
    forInteriorPoints(sets[t], [](Point& p) { p.y = -p.y; });
    return true;
}

bool PointEditor::shrink(int t) {
    forInteriorPoints(sets[t], [](Point& p) { p.y = p.y * kShrinkFactor; });
    return true;
}

bool PointEditor::grow(int t) {
    forInteriorPoints(sets[t], [](Point& p) { p.y = std::clamp(p.y * kGrowFactor, -1.0f, 1.0f); });
    return true;
}

bool PointEditor::clear(int t) {
    sets[t].clear();
    addEndPoints(sets[t]);
    return true;
}

// The presets replace the set whole and render once; the result is the same as clearing and
// inserting the points one by one.
bool PointEditor::preset(int t, Preset shape) {
    PointSet& set = sets[t];
    set.clear();
    addEndPoints(set);
    for (const PointValues& p : presetPoints(shape)) {
        set.add(p.x, p.y, p.multiplicity);
    }
    return true;
}

void PointEditor::copy(int t) {
    clipboardSet.copyFrom(sets[t]);
    clipboardFull = true;
}

bool PointEditor::paste(int t) {
    if (!clipboardFull) {
        return false;
    }
    sets[t].copyFrom(clipboardSet);
    return true;
}

void PointEditor::load(int t, const StoredPoint* stored, int count) {
    PointSet& set = sets[t];
    set.clear();
    count = std::clamp(count, 0, kMaxPoints);
    for (int j = 0; j < count; ++j) {
        set.add(stored[j].x, stored[j].y, stored[j].multiplicity);
    }
}

void PointEditor::store(int t, ProgramRecord& record) const noexcept {
    std::int32_t count = 0;
    for (const Point* point : sets[t]) {
        if (count == kMaxPoints) {
            break;
        }
        StoredPoint& stored = record.points[t][count];
        storeWhole(stored.x, point->x);
        storeWhole(stored.y, point->y);
        storeWhole(stored.multiplicity, point->multiplicity);
        ++count;
    }
    storeWhole(record.pointCounts[t], count);
}

void PointEditor::renderSpline(int t, float* level) const noexcept {
    // Control polygon: each point enters `multiplicity` times at X = 4 x (table samples).
    std::array<float, kMaxPolygon> polyX;
    std::array<float, kMaxPolygon> polyY;
    int n = 0;
    for (const Point* point : sets[t]) {
        const int copies = std::clamp(point->multiplicity, kMinMultiplicity, kMaxMultiplicity);
        const float x = static_cast<float>(std::clamp(point->x, 0, kPointXMax) * kSamplesPerUnit);
        const float y = std::isfinite(point->y) ? point->y : 0.0f;
        for (int c = 0; c < copies && n < kMaxPolygon; ++c, ++n) {
            polyX[n] = x;
            polyY[n] = y;
        }
    }

    // Uniform cubic B-spline over each window of four entries, evaluated about once per sample
    // (step = 1 / widest gap); a sample takes the Y of the first position that falls into it.
    // u and step are floats; weights and sums are formed in double and the position is kept as
    // floats: this rounding puts the sharp points' flat runs at exactly their level.
    float prevX = 0.0f;  // X of the last position that entered a new sample, samples
    float prevY = 0.0f;  // its level
    for (int i = 0; i + 3 < n; ++i) {
        const float* X = &polyX[i];
        const float* Y = &polyY[i];
        const float widest = std::max({X[1] - X[0], X[2] - X[1], X[3] - X[2], 1.0f});
        const float step = 1.0f / widest;
        for (float uf = 0.0f; uf <= 1.0f; uf += step) {
            const BSplineWeights w = bsplineWeights(uf);
            const auto xs = static_cast<float>(w.apply(X));
            const auto ys = static_cast<float>(w.apply(Y));
            const int sample = static_cast<int>(prevX);
            if (static_cast<int>(xs) != sample) {
                if (sample >= 0 && sample < Wavetable::kLevel0Size) {
                    level[sample] = prevY;
                }
                prevX = xs;
                prevY = ys;
            }
        }
    }
}
