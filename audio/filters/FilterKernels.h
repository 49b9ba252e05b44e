// The recursions of the ladder and the state-variable filter for a fixed number of voices, their
// state held in vector registers: with two lanes a vector holds one voice's left and right, with
// four lanes two voices', with eight four voices'. Each lane runs the element-wise IEEE double
// operations of the scalar recursion, so every width gives the same bits. Include only from the
// kernel translation units (internal linkage, as VecMathKernels.h explains).
#pragma once

#include "audio/VecMathKernels.h"
#include "audio/filters/FilterLanes.h"

namespace {

namespace FilterKernel {

constexpr double kAntiDenormal = Audio::kAntiDenormal;
constexpr double kInputGain = 0.25;
constexpr double kOutputGain = 0.5;

template <int width>
using Vec = typename VecMath::Types<width>::Double;

// Lanes {left, right} of voice `first`, then of the next voices up to width / 2 of them.
template <int width>
inline Vec<width> loadPair(double* const* left, double* const* right, int first, int i) noexcept {
    if constexpr (width == 2) {
        return Vec<2>{left[first][i], right[first][i]};
    } else if constexpr (width == 4) {
        return Vec<4>{left[first][i], right[first][i], left[first + 1][i], right[first + 1][i]};
    } else {
        return Vec<8>{left[first][i],      right[first][i],    left[first + 1][i],
                      right[first + 1][i], left[first + 2][i], right[first + 2][i],
                      left[first + 3][i],  right[first + 3][i]};
    }
}

template <int width>
inline void storePair(double* const* left, double* const* right, int first, int i,
                      Vec<width> v) noexcept {
    left[first][i] = v[0];
    right[first][i] = v[1];
    if constexpr (width >= 4) {
        left[first + 1][i] = v[2];
        right[first + 1][i] = v[3];
    }
    if constexpr (width == 8) {
        left[first + 2][i] = v[4];
        right[first + 2][i] = v[5];
        left[first + 3][i] = v[6];
        right[first + 3][i] = v[7];
    }
}

// Field `field` of the coefficient record of sample i, for the voices of one vector.
template <int width, int field>
inline Vec<width> coefficient(const Audio::LaneIo& io, int first, int i) noexcept {
    const double a = io.coef[first][i * io.stride + field];
    if constexpr (width == 2) {
        return Vec<2>{a, a};
    } else {
        const double b = io.coef[first + 1][i * io.stride + field];
        if constexpr (width == 4) {
            return Vec<4>{a, a, b, b};
        } else {
            const double c = io.coef[first + 2][i * io.stride + field];
            const double d = io.coef[first + 3][i * io.stride + field];
            return Vec<8>{a, a, b, b, c, c, d, d};
        }
    }
}

// The pairs pair(0), pair(1), ... of the voices of one vector (left and right each), moved as
// whole pairs so that the state stays in registers.
template <int width, typename PairOf>
inline Vec<width> fromPairs(PairOf pair) noexcept {
    Vec<2> h[width / 2];
    for (int j = 0; j < width / 2; ++j) {
        __builtin_memcpy(&h[j], pair(j), sizeof h[j]);
    }
    if constexpr (width == 2) {
        return h[0];
    } else if constexpr (width == 4) {
        return __builtin_shufflevector(h[0], h[1], 0, 1, 2, 3);
    } else {
        const Vec<4> low = __builtin_shufflevector(h[0], h[1], 0, 1, 2, 3);
        const Vec<4> high = __builtin_shufflevector(h[2], h[3], 0, 1, 2, 3);
        return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
    }
}

template <int width, typename PairOf>
inline void toPairs(PairOf pair, Vec<width> v) noexcept {
    double lanes[width];
    __builtin_memcpy(lanes, &v, sizeof v);
    for (int j = 0; j < width / 2; ++j) {
        __builtin_memcpy(pair(j), &lanes[2 * j], 2 * sizeof(double));
    }
}

// Eight lanes, four samples at a time: samples i..i+3 of the four voices from `first`, one
// vector per sample ({left, right} of each voice), loaded as whole rows and transposed.
inline void loadFour(double* const* left, double* const* right, int first, int i,
                     Vec<8>* x) noexcept {
    using V = Vec<8>;
    V rows[4];  // {left i..i+3, right i..i+3} of each voice
    for (int j = 0; j < 4; ++j) {
        Vec<4> l;
        Vec<4> r;
        __builtin_memcpy(&l, left[first + j] + i, sizeof l);
        __builtin_memcpy(&r, right[first + j] + i, sizeof r);
        rows[j] = __builtin_shufflevector(l, r, 0, 1, 2, 3, 4, 5, 6, 7);
    }
    // Samples 0 and 1 (or 2 and 3) of two voices, then the halves of two such pairs.
    const V early01 = __builtin_shufflevector(rows[0], rows[1], 0, 4, 8, 12, 1, 5, 9, 13);
    const V late01 = __builtin_shufflevector(rows[0], rows[1], 2, 6, 10, 14, 3, 7, 11, 15);
    const V early23 = __builtin_shufflevector(rows[2], rows[3], 0, 4, 8, 12, 1, 5, 9, 13);
    const V late23 = __builtin_shufflevector(rows[2], rows[3], 2, 6, 10, 14, 3, 7, 11, 15);
    x[0] = __builtin_shufflevector(early01, early23, 0, 1, 2, 3, 8, 9, 10, 11);
    x[1] = __builtin_shufflevector(early01, early23, 4, 5, 6, 7, 12, 13, 14, 15);
    x[2] = __builtin_shufflevector(late01, late23, 0, 1, 2, 3, 8, 9, 10, 11);
    x[3] = __builtin_shufflevector(late01, late23, 4, 5, 6, 7, 12, 13, 14, 15);
}

// The inverse of loadFour: y[t] is sample i + t of the four voices.
inline void storeFour(double* const* left, double* const* right, int first, int i,
                      const Vec<8>* y) noexcept {
    using V = Vec<8>;
    const V early01 = __builtin_shufflevector(y[0], y[1], 0, 1, 2, 3, 8, 9, 10, 11);
    const V late01 = __builtin_shufflevector(y[2], y[3], 0, 1, 2, 3, 8, 9, 10, 11);
    const V early23 = __builtin_shufflevector(y[0], y[1], 4, 5, 6, 7, 12, 13, 14, 15);
    const V late23 = __builtin_shufflevector(y[2], y[3], 4, 5, 6, 7, 12, 13, 14, 15);
    V rows[4];
    rows[0] = __builtin_shufflevector(early01, late01, 0, 4, 8, 12, 1, 5, 9, 13);
    rows[1] = __builtin_shufflevector(early01, late01, 2, 6, 10, 14, 3, 7, 11, 15);
    rows[2] = __builtin_shufflevector(early23, late23, 0, 4, 8, 12, 1, 5, 9, 13);
    rows[3] = __builtin_shufflevector(early23, late23, 2, 6, 10, 14, 3, 7, 11, 15);
    for (int j = 0; j < 4; ++j) {
        const Vec<4> l = __builtin_shufflevector(rows[j], rows[j], 0, 1, 2, 3);
        const Vec<4> r = __builtin_shufflevector(rows[j], rows[j], 4, 5, 6, 7);
        __builtin_memcpy(left[first + j] + i, &l, sizeof l);
        __builtin_memcpy(right[first + j] + i, &r, sizeof r);
    }
}

template <int width>
inline Vec<width> splat(double value) noexcept {
    return VecMath::splat<Vec<width>>(value);
}

// Samples 0..count-1 of the buffers through step(r, i, x), which turns sample i of vector r's
// voices into its output: sample by sample across the vectors, so that their chains overlap,
// and with eight lanes four samples at a time between loads and stores.
template <int width, int vectors, int base, typename Step>
[[gnu::always_inline]] inline void runSamples(const Audio::LaneIo& io, Step step) noexcept {
    using V = Vec<width>;
    constexpr int perVector = width / 2;
    int i = 0;
    if constexpr (width == 8) {
        for (; i + 4 <= io.count; i += 4) {
            V x[vectors][4];
#pragma GCC unroll 16
            for (int r = 0; r < vectors; ++r) {
                loadFour(io.left, io.right, base + r * perVector, i, x[r]);
            }
#pragma GCC unroll 4
            for (int t = 0; t < 4; ++t) {
#pragma GCC unroll 16
                for (int r = 0; r < vectors; ++r) {
                    x[r][t] = step(r, i + t, x[r][t]);
                }
            }
#pragma GCC unroll 16
            for (int r = 0; r < vectors; ++r) {
                storeFour(io.left, io.right, base + r * perVector, i, x[r]);
            }
        }
    }
    for (; i < io.count; ++i) {
#pragma GCC unroll 16
        for (int r = 0; r < vectors; ++r) {
            const int first = base + r * perVector;
            storePair<width>(io.left, io.right, first, i,
                             step(r, i, loadPair<width>(io.left, io.right, first, i)));
        }
    }
}

// The kernels run voices base..base+voices-1 of the records.

// Ladder: u = (x - fb last) 0.25 + 1e-14; each stage s' = v + k (v - s), output s + s'; the
// buffer gets 0.5 times the fourth stage's output.
template <int width, int voices, int base = 0>
inline void ladder(Audio::LadderLanes& state, const Audio::LaneIo& io) noexcept {
    constexpr int perVector = width / 2;
    constexpr int vectors = voices / perVector;
    static_assert(vectors * perVector == voices);
    using V = Vec<width>;
    V last[vectors];
    V stage[vectors][4];
#pragma GCC unroll 16
    for (int r = 0; r < vectors; ++r) {
        const int a = base + r * perVector;
        last[r] = fromPairs<width>([&](int j) { return state.lastOut[a + j]; });
#pragma GCC unroll 4
        for (int s = 0; s < 4; ++s) {
            stage[r][s] = fromPairs<width>([&](int j) { return state.stage[a + j][s]; });
        }
    }
    const V gainIn = splat<width>(kInputGain);
    const V offset = splat<width>(kAntiDenormal);
    const V gainOut = splat<width>(kOutputGain);
    // Constant coefficients (stride 0) are loaded once, outside the loop.
    V fixedK[vectors];
    V fixedFb[vectors];
    const bool fixed = io.stride == 0;
#pragma GCC unroll 16
    for (int r = 0; r < vectors; ++r) {
        fixedK[r] = coefficient<width, 0>(io, base + r * perVector, 0);
        fixedFb[r] = coefficient<width, 1>(io, base + r * perVector, 0);
    }
    // One sample of the voices of vector r: the filtered x.
    const auto step = [&](int r, int i, V x) noexcept {
        const int first = base + r * perVector;
        const V k = fixed ? fixedK[r] : coefficient<width, 0>(io, first, i);
        const V fb = fixed ? fixedFb[r] : coefficient<width, 1>(io, first, i);
        V u = (x - fb * last[r]) * gainIn + offset;
#pragma GCC unroll 4
        for (int s = 0; s < 4; ++s) {
            const V memory = stage[r][s];
            const V next = u + k * (u - memory);
            u = memory + next;
            stage[r][s] = next;
        }
        last[r] = u;
        return gainOut * u;
    };
    runSamples<width, vectors, base>(io, step);
#pragma GCC unroll 16
    for (int r = 0; r < vectors; ++r) {
        const int a = base + r * perVector;
        toPairs<width>([&](int j) { return state.lastOut[a + j]; }, last[r]);
#pragma GCC unroll 4
        for (int s = 0; s < 4; ++s) {
            toPairs<width>([&](int j) { return state.stage[a + j][s]; }, stage[r][s]);
        }
    }
}

// State-variable loop: low += f band; high = x - low - q band + 1e-14; band += f high; the
// buffer gets the node (0 low, 1 high, 2 band, 3 low - high, 4 low + high).
template <int width, int voices, int node, int base = 0>
inline void stateVariable(Audio::StateVariableLanes& state, const Audio::LaneIo& io) noexcept {
    constexpr int perVector = width / 2;
    constexpr int vectors = voices / perVector;
    static_assert(vectors * perVector == voices);
    using V = Vec<width>;
    V low[vectors];
    V high[vectors];
    V band[vectors];
#pragma GCC unroll 16
    for (int r = 0; r < vectors; ++r) {
        const int a = base + r * perVector;
        low[r] = fromPairs<width>([&](int j) { return state.low[a + j]; });
        high[r] = fromPairs<width>([&](int j) { return state.high[a + j]; });
        band[r] = fromPairs<width>([&](int j) { return state.band[a + j]; });
    }
    const V offset = splat<width>(kAntiDenormal);
    V fixedF[vectors];
    V fixedQ[vectors];
    const bool fixed = io.stride == 0;
#pragma GCC unroll 16
    for (int r = 0; r < vectors; ++r) {
        fixedF[r] = coefficient<width, 1>(io, base + r * perVector, 0);
        fixedQ[r] = coefficient<width, 2>(io, base + r * perVector, 0);
    }
    // One sample of the voices of vector r: the node's value.
    const auto step = [&](int r, int i, V x) noexcept {
        const int first = base + r * perVector;
        const V f = fixed ? fixedF[r] : coefficient<width, 1>(io, first, i);
        const V q = fixed ? fixedQ[r] : coefficient<width, 2>(io, first, i);
        low[r] = low[r] + f * band[r];
        high[r] = x - low[r] - q * band[r] + offset;
        band[r] = band[r] + f * high[r];
        if constexpr (node == 0) {
            return low[r];
        } else if constexpr (node == 1) {
            return high[r];
        } else if constexpr (node == 2) {
            return band[r];
        } else if constexpr (node == 3) {
            return low[r] - high[r];
        } else {
            return low[r] + high[r];
        }
    };
    runSamples<width, vectors, base>(io, step);
#pragma GCC unroll 16
    for (int r = 0; r < vectors; ++r) {
        const int a = base + r * perVector;
        toPairs<width>([&](int j) { return state.low[a + j]; }, low[r]);
        toPairs<width>([&](int j) { return state.high[a + j]; }, high[r]);
        toPairs<width>([&](int j) { return state.band[a + j]; }, band[r]);
    }
}

}  // namespace FilterKernel

}  // namespace
