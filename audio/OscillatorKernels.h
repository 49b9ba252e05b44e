// The table reads and the pan mix of up to three oscillators, several samples at a time: the
// read positions come in worked out (their serial chains run ahead), so each sample's read is
// independent of the last. Every lane runs the scalar read's IEEE double operations, so every
// width gives the same bits. Include only from the kernel translation units (internal linkage,
// as VecMathKernels.h explains).
#pragma once

#include <cstdint>

#include "audio/OscillatorLanes.h"
#include "audio/VecMathKernels.h"

namespace {

namespace MixKernel {

template <int width>
using Vec = typename VecMath::Types<width>::Double;

template <int width>
struct IndexOf;
template <>
struct IndexOf<2> {
    using Type = std::int32_t __attribute__((vector_size(8)));
};
template <>
struct IndexOf<4> {
    using Type = std::int32_t __attribute__((vector_size(16)));
};
template <int width>
using Index = typename IndexOf<width>::Type;

template <int width>
struct FloatsOf;
template <>
struct FloatsOf<2> {
    using Type = float __attribute__((vector_size(8)));
};
template <>
struct FloatsOf<4> {
    using Type = float __attribute__((vector_size(16)));
};

// The table's floats at the lanes' indices, widened to double (exactly).
template <int width>
inline Vec<width> tableAt(const float* table, Index<width> k) noexcept {
    typename FloatsOf<width>::Type v;
    for (int j = 0; j < width; ++j) {
        v[j] = table[static_cast<std::uint32_t>(k[j])];
    }
    return __builtin_convertvector(v, Vec<width>);
}

// volume * y at the positions p: none s[k]; linear s[k] + f d[k]; cubic
// ((c3[k] f + c2[k]) f + c1[k]) f + s[k], with k = trunc(p) & mask and f = p - trunc(p).
template <int width, int rule>
inline Vec<width> read(const Audio::OscillatorRead& o, Vec<width> p) noexcept {
    using V = Vec<width>;
    using I = Index<width>;
    const I whole = __builtin_convertvector(p, I);
    const I k = whole & static_cast<std::int32_t>(o.mask);
    const V f = p - __builtin_convertvector(whole, V);
    V y;
    if constexpr (rule == 0) {
        (void)f;
        y = tableAt<width>(o.s, k);
    } else if constexpr (rule == 1) {
        y = tableAt<width>(o.s, k) + f * tableAt<width>(o.d, k);
    } else {
        y = ((tableAt<width>(o.c3, k) * f + tableAt<width>(o.c2, k)) * f +
             tableAt<width>(o.c1, k)) *
                f +
            tableAt<width>(o.s, k);
    }
    return VecMath::splat<V>(o.volume) * y;
}

template <int width, int rule, bool centred, int oscillators>
inline void mix(const Audio::OscillatorMix& m) noexcept {
    using V = Vec<width>;
    const auto run = [&m](int i, auto store) noexcept {
        V sumLeft = VecMath::splat<V>(0.0);
        V sumRight = VecMath::splat<V>(0.0);
#pragma GCC unroll 3
        for (int o = 0; o < oscillators; ++o) {
            V p;
            __builtin_memcpy(&p, m.osc[o].phase + i, sizeof p);
            const V out = read<width, rule>(m.osc[o], p);
            if constexpr (centred) {
                sumLeft += out;
            } else {
                sumLeft += out * VecMath::splat<V>(m.osc[o].gainLeft);
                sumRight += out * VecMath::splat<V>(m.osc[o].gainRight);
            }
        }
        store(i, sumLeft, centred ? sumLeft : sumRight);
    };
    int i = 0;
    for (; i + width <= m.count; i += width) {
        run(i, [&m](int at, V l, V r) noexcept {
            __builtin_memcpy(m.left + at, &l, sizeof l);
            __builtin_memcpy(m.right + at, &r, sizeof r);
        });
    }
    // The positions are padded to whole vectors by the caller; only count samples are stored.
    if (i < m.count) {
        run(i, [&m](int at, V l, V r) noexcept {
            for (int j = 0; at + j < m.count; ++j) {
                m.left[at + j] = l[j];
                m.right[at + j] = r[j];
            }
        });
    }
}

}  // namespace MixKernel

}  // namespace
