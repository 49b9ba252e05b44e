// The table reads and the pan mix of up to three oscillators, several samples at a time: the
// read positions come in worked out (their serial chains run ahead), so each sample's read is
// independent of the last. Every lane runs the scalar read's IEEE double operations, so every
// width gives the same bits. Include only from the kernel translation units (internal linkage,
// as VecMathKernels.h explains).
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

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
template <>
struct IndexOf<8> {
    using Type = std::int32_t __attribute__((vector_size(32)));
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
template <>
struct FloatsOf<8> {
    using Type = float __attribute__((vector_size(32)));
};

// Four or eight floats or 32-bit integers widened to double (exactly) in one instruction; the
// compiler's own conversion goes through halves. (The eight-lane forms are the zero-masked
// intrinsics with every lane kept: the plain ones trip GCC 12's uninitialised-value warning.)
template <int width, typename Lanes>
inline Vec<width> widen(Lanes v) noexcept {
    if constexpr (width == 4 && std::is_same_v<Lanes, Index<4>>) {
        return reinterpret_cast<Vec<4>>(_mm256_cvtepi32_pd(reinterpret_cast<__m128i>(v)));
    } else if constexpr (width == 4) {
        return reinterpret_cast<Vec<4>>(_mm256_cvtps_pd(reinterpret_cast<__m128>(v)));
#if defined(__AVX512F__)
    } else if constexpr (width == 8 && std::is_same_v<Lanes, Index<8>>) {
        return reinterpret_cast<Vec<8>>(
            _mm512_maskz_cvtepi32_pd(0xff, reinterpret_cast<__m256i>(v)));
    } else if constexpr (width == 8) {
        return reinterpret_cast<Vec<8>>(_mm512_maskz_cvtps_pd(0xff, reinterpret_cast<__m256>(v)));
#endif
    } else {
        return __builtin_convertvector(v, Vec<width>);
    }
}

// The table's floats at the lanes' indices, widened to double (exactly).
template <int width>
inline Vec<width> tableAt(const float* table, Index<width> k) noexcept {
    typename FloatsOf<width>::Type v;
    for (int j = 0; j < width; ++j) {
        v[j] = table[static_cast<std::uint32_t>(k[j])];
    }
    return __builtin_convertvector(v, Vec<width>);
}

// The records {c3, c2, c1, s} at the lanes' indices, one load each, turned into one vector per
// coefficient and widened to double (exactly).
template <int width>
[[gnu::always_inline]] inline void
transposeRecords(const float __attribute__((vector_size(16))) * r, Vec<width>& c3, Vec<width>& c2,
                 Vec<width>& c1, Vec<width>& s) noexcept {
    using F4 = float __attribute__((vector_size(16)));
    if constexpr (width == 2) {
        const F4 low = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);   // c3 c3 c2 c2
        const F4 high = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);  // c1 c1 s s
        c3 = __builtin_convertvector(__builtin_shufflevector(low, low, 0, 1), Vec<2>);
        c2 = __builtin_convertvector(__builtin_shufflevector(low, low, 2, 3), Vec<2>);
        c1 = __builtin_convertvector(__builtin_shufflevector(high, high, 0, 1), Vec<2>);
        s = __builtin_convertvector(__builtin_shufflevector(high, high, 2, 3), Vec<2>);
    } else if constexpr (width == 8) {
        // Records j and j + 4 side by side, a 4 x 4 transpose of floats in each half, then one
        // widening per coefficient.
        using F8 = float __attribute__((vector_size(32)));
        F8 a[4];
        for (int j = 0; j < 4; ++j) {
            a[j] = __builtin_shufflevector(r[j], r[j + 4], 0, 1, 2, 3, 4, 5, 6, 7);
        }
        const F8 t0 = __builtin_shufflevector(a[0], a[1], 0, 8, 1, 9, 4, 12, 5, 13);
        const F8 t1 = __builtin_shufflevector(a[0], a[1], 2, 10, 3, 11, 6, 14, 7, 15);
        const F8 t2 = __builtin_shufflevector(a[2], a[3], 0, 8, 1, 9, 4, 12, 5, 13);
        const F8 t3 = __builtin_shufflevector(a[2], a[3], 2, 10, 3, 11, 6, 14, 7, 15);
        c3 = widen<8>(__builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13));
        c2 = widen<8>(__builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15));
        c1 = widen<8>(__builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13));
        s = widen<8>(__builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15));
    } else {
        // Widened record by record, then a 4 x 4 transpose of doubles.
        Vec<4> w[4];
        for (int j = 0; j < 4; ++j) {
            w[j] = widen<4>(r[j]);
        }
        const Vec<4> even01 = __builtin_shufflevector(w[0], w[1], 0, 4, 2, 6);  // c3 c3 c1 c1
        const Vec<4> odd01 = __builtin_shufflevector(w[0], w[1], 1, 5, 3, 7);   // c2 c2 s s
        const Vec<4> even23 = __builtin_shufflevector(w[2], w[3], 0, 4, 2, 6);
        const Vec<4> odd23 = __builtin_shufflevector(w[2], w[3], 1, 5, 3, 7);
        c3 = __builtin_shufflevector(even01, even23, 0, 1, 4, 5);
        c1 = __builtin_shufflevector(even01, even23, 2, 3, 6, 7);
        c2 = __builtin_shufflevector(odd01, odd23, 0, 1, 4, 5);
        s = __builtin_shufflevector(odd01, odd23, 2, 3, 6, 7);
    }
}

// The records {c3, c2, c1, s} at the lanes' indices, one load each, turned into one vector per
// coefficient and widened to double (exactly).
template <int width>
[[gnu::always_inline]] inline void recordsAt(const float* records, Index<width> k, Vec<width>& c3,
                                             Vec<width>& c2, Vec<width>& c1,
                                             Vec<width>& s) noexcept {
    using F4 = float __attribute__((vector_size(16)));
    F4 r[width];
    for (int j = 0; j < width; ++j) {
        __builtin_memcpy(&r[j], records + std::size_t{4} * static_cast<std::uint32_t>(k[j]),
                         sizeof(F4));
    }
    transposeRecords<width>(r, c3, c2, c1, s);
}

// volume * y at the positions p: none s[k]; linear s[k] + f d[k]; cubic
// ((c3[k] f + c2[k]) f + c1[k]) f + s[k], with k = trunc(p) & mask and f = p - trunc(p).
template <int width, int rule>
[[gnu::always_inline]] inline Vec<width> read(const Audio::OscillatorRead& o,
                                              Vec<width> p) noexcept {
    using V = Vec<width>;
    using I = Index<width>;
    const I whole = __builtin_convertvector(p, I);
    const I k = whole & static_cast<std::int32_t>(o.mask);
    V f;
    if constexpr (width == 2) {
        f = p - __builtin_convertvector(whole, V);
    } else {
        f = p - widen<width>(whole);
    }
    V y;
    if constexpr (rule == 0) {
        (void)f;
        y = tableAt<width>(o.s, k);
    } else if constexpr (rule == 1) {
        y = tableAt<width>(o.s, k) + f * tableAt<width>(o.d, k);
    } else {
        V c3;
        V c2;
        V c1;
        V s;
        recordsAt<width>(o.records, k, c3, c2, c1, s);
        y = ((c3 * f + c2) * f + c1) * f + s;
    }
    return VecMath::splat<V>(o.volume) * y;
}

template <int width, int rule, bool centred, int oscillators>
inline void mix(const Audio::OscillatorMix& mixed) noexcept {
    using V = Vec<width>;
    // A local copy: the stores into the sums cannot alias it, so its fields stay in registers.
    const Audio::OscillatorMix m = mixed;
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

// volume * y of each lane's own table at the positions p (one voice per lane).
template <int width, int rule>
[[gnu::always_inline]] inline Vec<width> readLanes(const Audio::OscillatorVoiceLanes& o,
                                                   Index<width> mask, Vec<width> p,
                                                   Vec<width> volume) noexcept {
    using V = Vec<width>;
    using I = Index<width>;
    const I whole = __builtin_convertvector(p, I);
    const I k = whole & mask;
    V f;
    if constexpr (width == 2) {
        f = p - __builtin_convertvector(whole, V);
    } else {
        f = p - widen<width>(whole);
    }
    V y;
    if constexpr (rule == 0) {
        (void)f;
        for (int j = 0; j < width; ++j) {
            y[j] = o.s[j][static_cast<std::uint32_t>(k[j])];
        }
    } else if constexpr (rule == 1) {
        V s;
        V d;
        for (int j = 0; j < width; ++j) {
            s[j] = o.s[j][static_cast<std::uint32_t>(k[j])];
            d[j] = o.d[j][static_cast<std::uint32_t>(k[j])];
        }
        y = s + f * d;
    } else {
        using F4 = float __attribute__((vector_size(16)));
        F4 r[width];
        for (int j = 0; j < width; ++j) {
            __builtin_memcpy(&r[j],
                             o.records[j] + std::size_t{4} * static_cast<std::uint32_t>(k[j]),
                             sizeof(F4));
        }
        V c3;
        V c2;
        V c1;
        V s;
        transposeRecords<width>(r, c3, c2, c1, s);
        y = ((c3 * f + c2) * f + c1) * f + s;
    }
    return volume * y;
}

template <int width>
[[gnu::always_inline]] inline Vec<width> lanesOf(const double* a) noexcept {
    Vec<width> v;
    __builtin_memcpy(&v, a, sizeof v);
    return v;
}

// Whether any lane of q has reached its lane of `length`.
template <int width>
[[gnu::always_inline]] inline bool anyAtOrPast(Vec<width> q, Vec<width> length) noexcept {
    if constexpr (width == 4) {
        return _mm256_movemask_pd(reinterpret_cast<__m256d>(q >= length)) != 0;
#if defined(__AVX512F__)
    } else if constexpr (width == 8) {
        return _mm512_cmp_pd_mask(reinterpret_cast<__m512d>(q), reinterpret_cast<__m512d>(length),
                                  _CMP_GE_OQ) != 0;
#endif
    } else {
        return _mm_movemask_pd(reinterpret_cast<__m128d>(q >= length)) != 0;
    }
}

// Four samples of each of `width` lanes (x[k]: sample k of every lane) to the lanes' voices,
// for two or four lanes.
template <int width>
[[gnu::always_inline]] inline void storeFour(const Vec<width>* x, double* const* to,
                                             int i) noexcept {
    using V = Vec<width>;
    if constexpr (width == 4) {
        const V t0 = __builtin_shufflevector(x[0], x[1], 0, 4, 2, 6);
        const V t1 = __builtin_shufflevector(x[0], x[1], 1, 5, 3, 7);
        const V t2 = __builtin_shufflevector(x[2], x[3], 0, 4, 2, 6);
        const V t3 = __builtin_shufflevector(x[2], x[3], 1, 5, 3, 7);
        const V v0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
        const V v1 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
        const V v2 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
        const V v3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
        __builtin_memcpy(to[0] + i, &v0, sizeof v0);
        __builtin_memcpy(to[1] + i, &v1, sizeof v1);
        __builtin_memcpy(to[2] + i, &v2, sizeof v2);
        __builtin_memcpy(to[3] + i, &v3, sizeof v3);
    } else {
        const V a0 = __builtin_shufflevector(x[0], x[1], 0, 2);
        const V a1 = __builtin_shufflevector(x[2], x[3], 0, 2);
        const V b0 = __builtin_shufflevector(x[0], x[1], 1, 3);
        const V b1 = __builtin_shufflevector(x[2], x[3], 1, 3);
        __builtin_memcpy(to[0] + i, &a0, sizeof a0);
        __builtin_memcpy(to[0] + i + 2, &a1, sizeof a1);
        __builtin_memcpy(to[1] + i, &b0, sizeof b0);
        __builtin_memcpy(to[1] + i + 2, &b1, sizeof b1);
    }
}

// Eight samples of eight lanes (x[k]: sample k of every lane) to the lanes' voices: an 8 x 8
// transpose in three steps of pairs.
[[gnu::always_inline]] inline void storeEight(const Vec<8>* x, double* const* to, int i) noexcept {
    using V = Vec<8>;
    V t[8];
    for (std::size_t m = 0; m < 8; m += 2) {
        t[m] = __builtin_shufflevector(x[m], x[m + 1], 0, 8, 2, 10, 4, 12, 6, 14);
        t[m + 1] = __builtin_shufflevector(x[m], x[m + 1], 1, 9, 3, 11, 5, 13, 7, 15);
    }
    V u[8];
    for (std::size_t h = 0; h < 8; h += 4) {
        u[h] = __builtin_shufflevector(t[h], t[h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        u[h + 1] = __builtin_shufflevector(t[h + 1], t[h + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        u[h + 2] = __builtin_shufflevector(t[h], t[h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        u[h + 3] = __builtin_shufflevector(t[h + 1], t[h + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    for (std::size_t j = 0; j < 4; ++j) {
        const V low = __builtin_shufflevector(u[j], u[4 + j], 0, 1, 2, 3, 8, 9, 10, 11);
        const V high = __builtin_shufflevector(u[j], u[4 + j], 4, 5, 6, 7, 12, 13, 14, 15);
        __builtin_memcpy(to[j] + i, &low, sizeof low);
        __builtin_memcpy(to[j + 4] + i, &high, sizeof high);
    }
}

// Samples of `width` voices, one voice per lane, four samples at a time stored voice by voice.
template <int width, int rule, bool centred, int oscillators>
inline void mixVoices(Audio::OscillatorVoices& m) noexcept {
    using V = Vec<width>;
    using I = Index<width>;
    V phase[oscillators];
    V step[oscillators];
    V length[oscillators];
    V volume[oscillators];
    V gainLeft[oscillators];
    V gainRight[oscillators];
    I mask[oscillators];
    for (int o = 0; o < oscillators; ++o) {
        const Audio::OscillatorVoiceLanes& l = m.osc[o];
        phase[o] = lanesOf<width>(l.phase);
        step[o] = lanesOf<width>(l.step);
        length[o] = lanesOf<width>(l.length);
        volume[o] = lanesOf<width>(l.volume);
        gainLeft[o] = lanesOf<width>(l.gainLeft);
        gainRight[o] = lanesOf<width>(l.gainRight);
        __builtin_memcpy(&mask[o], l.mask, sizeof mask[o]);
    }
    double* left[width];
    double* right[width];
    for (int v = 0; v < width; ++v) {
        left[v] = m.left[v];
        right[v] = m.right[v];
    }
    // One sample of every lane; each phase then advances as the scalar chain does: one
    // subtraction past the end, a remainder for a step longer than the table.
    const auto sample = [&](V& sumLeft, V& sumRight) noexcept {
        sumLeft = VecMath::splat<V>(0.0);
        sumRight = VecMath::splat<V>(0.0);
#pragma GCC unroll 3
        for (int o = 0; o < oscillators; ++o) {
            const V out = readLanes<width, rule>(m.osc[o], mask[o], phase[o], volume[o]);
            if constexpr (centred) {
                sumLeft += out;
            } else {
                sumLeft += out * gainLeft[o];
                sumRight += out * gainRight[o];
            }
            V q = phase[o] + step[o];
            if (__builtin_expect(anyAtOrPast<width>(q, length[o]), 0)) {
                for (int j = 0; j < width; ++j) {
                    if (q[j] >= length[o][j]) {
                        double p = q[j] - length[o][j];
                        if (p >= length[o][j]) {
                            p = std::fmod(p, length[o][j]);
                        }
                        q[j] = p;
                    }
                }
            }
            phase[o] = q;
        }
        if constexpr (centred) {
            sumRight = sumLeft;
        }
    };
    // Four samples at a time (eight with eight lanes: whole vectors per voice).
    constexpr int kSamples = width == 8 ? 8 : 4;
    int i = 0;
    for (; i + kSamples <= m.count; i += kSamples) {
        V l[kSamples];
        V r[kSamples];
        for (int k = 0; k < kSamples; ++k) {
            sample(l[k], r[k]);
        }
        // The samples of each lane to the lane's voice.
        const auto store = [&](const V* x, double* const* to) noexcept {
            if constexpr (width == 8) {
                storeEight(x, to, i);
            } else {
                storeFour<width>(x, to, i);
            }
        };
        store(l, left);
        if constexpr (centred) {
            store(l, right);
        } else {
            store(r, right);
        }
    }
    for (; i < m.count; ++i) {
        V l;
        V r;
        sample(l, r);
        for (int v = 0; v < width; ++v) {
            left[v][i] = l[v];
            right[v][i] = r[v];
        }
    }
    for (int o = 0; o < oscillators; ++o) {
        __builtin_memcpy(m.osc[o].phase, &phase[o], sizeof phase[o]);
    }
}

}  // namespace MixKernel

}  // namespace
