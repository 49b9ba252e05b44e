// The response table of a modulation route: a cubic B-spline from the start amount through the
// middle point to the end amount, over note or velocity 0..127, filled by straight pieces.
#include "model/ResponseTables.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "model/BSpline.h"
#include "model/Routes.h"

namespace {

constexpr int kEndCopies = 3;  // the end amounts enter the spline sharp
constexpr int kMaxPolygon = 2 * kEndCopies + kMaxMidMultiplicity;
constexpr int kLastKey = kResponseSize - 1;
constexpr float kStepU = 0.05f;  // 20 positions per window

// v + 0.5 truncated toward zero.
// NOLINTNEXTLINE(bugprone-incorrect-roundings): the factory renders depend on these exact keys
int nearest(double v) { return static_cast<int>(v + 0.5); }

}  // namespace

double ResponseTables::at(int route, int key) const noexcept {
    if (route < 0 || route >= kNumRoutes || key < 0 || key >= kResponseSize) return 0.0;
    const double& entry = tables[static_cast<std::size_t>(route)][static_cast<std::size_t>(key)];
    return std::atomic_ref<double>(const_cast<double&>(entry)).load(std::memory_order_relaxed);
}

void ResponseTables::render(int route, const ResponseShape& shape) noexcept {
    if (route < 0 || route >= kNumRoutes) {
        return;
    }
    // Out-of-range fields are kept in the record but read inside their ranges here, so that the
    // table stays within 0..1 and the polygon within its room.
    const int start = std::clamp<std::int32_t>(shape.startAmount, 0, kMaxAmount);
    const int end = std::clamp<std::int32_t>(shape.endAmount, 0, kMaxAmount);
    const int midX = std::clamp<std::int32_t>(shape.midX, 0, kLastKey);
    const int midY = std::clamp<std::int32_t>(shape.midY, 0, kMaxAmount);
    const int midCopies = std::clamp<std::int32_t>(shape.midMultiplicity, 0, kMaxMidMultiplicity);

    // Control polygon: X a key 0..127, Y an amount / 127 as a float.
    std::array<double, kMaxPolygon> polyX;
    std::array<double, kMaxPolygon> polyY;
    int n = 0;
    auto append = [&](int x, int amount, int copies) {
        for (int c = 0; c < copies; ++c, ++n) {
            polyX[n] = x;
            polyY[n] = static_cast<float>(amount) * kOneOver127f;
        }
    };
    append(0, start, kEndCopies);
    append(midX, midY, midCopies);
    append(kLastKey, end, kEndCopies);

    // u steps by the float 0.05 (so u = 1 is never reached); weights, sums and the walk state are
    // doubles, which keeps the straight pieces straight to the last bit.
    auto& table = tables[static_cast<std::size_t>(route)];
    double p = 0.0;       // last evaluated X
    double q = polyY[0];  // last evaluated Y
    for (int i = 0; i + 3 < n; ++i) {
        const double* X = &polyX[i];
        const double* Y = &polyY[i];
        for (float uf = 0.0f; uf <= 1.0f; uf += kStepU) {
            const BSplineWeights w = bsplineWeights(uf);
            const double xs = w.apply(X);
            const double ys = w.apply(Y);
            if (xs != p) {
                // The straight piece from (p, q) to (xs, ys) over the keys it covers.
                const double slope = (ys - q) / (xs - p);
                const double offset = q - slope * p;
                const int from = std::clamp(std::min(nearest(p), nearest(xs)), 0, kLastKey);
                const int to = std::clamp(std::max(nearest(p), nearest(xs)), 0, kLastKey);
                for (int k = from; k <= to; ++k) {
                    // Rounding may leave the hull by an ulp; the table is an amount 0..1.
                    const double value = std::clamp(slope * k + offset, 0.0, 1.0);
                    // Read by the audio thread while it is rewritten: each entry whole.
                    std::atomic_ref<double>(table[k]).store(value, std::memory_order_relaxed);
                }
            }
            p = xs;
            q = ys;
        }
    }
}
