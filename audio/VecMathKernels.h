// The sine and the power of two of the audio path, written once on GCC vector types of any
// width and compiled per instruction set (VecMathSse2.cpp, VecMathAvx2.cpp). Every lane runs the
// same IEEE double operations, without fused multiply-adds, so each width gives the same bits.
// Include only from those translation units: everything here has internal linkage, so that no
// function compiled for AVX2 can stand in for a baseline one at link time.
#pragma once

#include <cstdint>
#include <cstring>

namespace {

namespace VecMath {

// Rounding to the nearest integer by adding and removing 1.5 * 2^52; the integer is then also
// the low bits of the sum's bit pattern.
constexpr double kRoundMagic = 0x1.8p52;
constexpr std::uint64_t kRoundMagicBits = 0x4338000000000000ULL;

// --- sin -------------------------------------------------------------------------------------
// x = n pi/2 + y with pi/2 in three parts (33 + 33 + 53 bits): n pi/2 is subtracted exactly for
// |n| < 2^20, that is |x| below about 1.6e6 radians, beyond which the result loses accuracy.
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPiOver2Part1 = 0x1.921fb54400000p+0;
constexpr double kPiOver2Part2 = 0x1.0b4611a600000p-34;
constexpr double kPiOver2Part2Tail = 0x1.3198a2e037073p-69;
// Taylor coefficients (-1)^k / (2k+1)! and (-1)^k / (2k)!, enough terms for |y| <= pi/4.
constexpr double kS3 = -0x1.5555555555555p-3;
constexpr double kS5 = 0x1.1111111111111p-7;
constexpr double kS7 = -0x1.a01a01a01a01ap-13;
constexpr double kS9 = 0x1.71de3a556c734p-19;
constexpr double kS11 = -0x1.ae64567f544e4p-26;
constexpr double kS13 = 0x1.6124613a86d09p-33;
constexpr double kS15 = -0x1.ae7f3e733b81fp-41;
constexpr double kS17 = 0x1.952c77030ad4ap-49;
constexpr double kC4 = 0x1.5555555555555p-5;
constexpr double kC6 = -0x1.6c16c16c16c17p-10;
constexpr double kC8 = 0x1.a01a01a01a01ap-16;
constexpr double kC10 = -0x1.27e4fb7789f5cp-22;
constexpr double kC12 = 0x1.1eed8eff8d898p-29;
constexpr double kC14 = -0x1.93974a8c07c9dp-37;
constexpr double kC16 = 0x1.ae7f3e733b81fp-45;

// --- exp2 ------------------------------------------------------------------------------------
// x = e + j/32 + r with |r| <= 1/64: 2^x = 2^e * 2^(j/32) * 2^r, the table entry as a sum of two
// doubles and 2^r - 1 as a Taylor polynomial. Inputs are limited to [-1022, 1023].
constexpr double kExp2Min = -1022.0;
constexpr double kExp2Max = 1023.0;
constexpr int kTableBits = 5;
constexpr std::uint64_t kTableSize = 32;
constexpr double kTableSteps = 32.0;
constexpr double kInvTableSteps = 1.0 / 32.0;
constexpr double kE1 = 0x1.62e42fefa39efp-1;  // ln(2)^k / k!
constexpr double kE2 = 0x1.ebfbdff82c58fp-3;
constexpr double kE3 = 0x1.c6b08d704a0c0p-5;
constexpr double kE4 = 0x1.3b2ab6fba4e77p-7;
constexpr double kE5 = 0x1.5d87fe78a6731p-10;
constexpr double kE6 = 0x1.430912f86c787p-13;
constexpr double kE7 = 0x1.ffcbfc588b0c7p-17;

struct TableEntry {
    double hi;  // 2^(j/32) rounded
    double lo;  // the rest
};
constexpr TableEntry kExp2Table[32] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54},
};

template <int lanes>
struct Types;
template <>
struct Types<2> {
    using Double = double __attribute__((vector_size(16)));
    using Int = std::uint64_t __attribute__((vector_size(16)));
};
template <>
struct Types<4> {
    using Double = double __attribute__((vector_size(32)));
    using Int = std::uint64_t __attribute__((vector_size(32)));
};
template <>
struct Types<8> {
    using Double = double __attribute__((vector_size(64)));
    using Int = std::uint64_t __attribute__((vector_size(64)));
};

template <typename V>
inline V splat(double value) noexcept {
    V v;
    for (unsigned i = 0; i < sizeof(V) / sizeof(double); ++i) {
        v[i] = value;
    }
    return v;
}

template <typename I>
inline I splatInt(std::uint64_t value) noexcept {
    I v;
    for (unsigned i = 0; i < sizeof(I) / sizeof(std::uint64_t); ++i) {
        v[i] = value;
    }
    return v;
}

// Bit reinterpretation between equally wide vectors.
template <typename To, typename From>
inline To bitsAs(From from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// mask ? a : b, mask lanes all ones or all zeros.
template <typename V, typename I>
inline V select(I mask, V a, V b) noexcept {
    return bitsAs<V>((bitsAs<I>(a) & mask) | (bitsAs<I>(b) & ~mask));
}

template <int lanes>
inline typename Types<lanes>::Double sin(typename Types<lanes>::Double x) noexcept {
    using V = typename Types<lanes>::Double;
    using I = typename Types<lanes>::Int;
    const V magic = splat<V>(kRoundMagic);
    const V t = x * splat<V>(kTwoOverPi) + magic;
    const V n = t - magic;
    const I quadrant = bitsAs<I>(t) - splatInt<I>(kRoundMagicBits);

    // y0 + y1 = x - n pi/2, the first product exact, the second one's rounding carried in w.
    const V r0 = x - n * splat<V>(kPiOver2Part1);
    const V w0 = n * splat<V>(kPiOver2Part2);
    const V r = r0 - w0;
    const V w = n * splat<V>(kPiOver2Part2Tail) - ((r0 - r) - w0);
    const V y0 = r - w;
    const V y1 = (r - y0) - w;

    const V z = y0 * y0;
    // sin(y0 + y1) = y0 + y0^3 P(z) + y1 (1 - z/2)
    const V p =
        splat<V>(kS3) +
        z * (splat<V>(kS5) +
             z * (splat<V>(kS7) +
                  z * (splat<V>(kS9) +
                       z * (splat<V>(kS11) +
                            z * (splat<V>(kS13) + z * (splat<V>(kS15) + z * splat<V>(kS17)))))));
    const V half = splat<V>(0.5);
    const V sinY = y0 + ((z * y0) * p + (y1 - (half * z) * y1));
    // cos(y0 + y1) = 1 - z/2 + z^2 Q(z) - y0 y1, with the rounding of 1 - z/2 put back
    const V q = splat<V>(kC4) +
                z * (splat<V>(kC6) +
                     z * (splat<V>(kC8) +
                          z * (splat<V>(kC10) +
                               z * (splat<V>(kC12) + z * (splat<V>(kC14) + z * splat<V>(kC16))))));
    const V one = splat<V>(1.0);
    const V hz = half * z;
    const V head = one - hz;
    const V cosY = head + (((one - head) - hz) + ((z * z) * q - y0 * y1));

    // Quadrant 0: sin y, 1: cos y, 2: -sin y, 3: -cos y.
    const I odd = bitsAs<I>((quadrant & splatInt<I>(1)) != splatInt<I>(0));
    const I sign = (quadrant & splatInt<I>(2)) << 62;
    return bitsAs<V>(bitsAs<I>(select(odd, cosY, sinY)) ^ sign);
}

template <int lanes>
inline typename Types<lanes>::Double exp2(typename Types<lanes>::Double x) noexcept {
    using V = typename Types<lanes>::Double;
    using I = typename Types<lanes>::Int;
    // Limited to [-1022, 1023]; NaN reads as the lower limit.
    const V high = splat<V>(kExp2Max);
    const V low = splat<V>(kExp2Min);
    x = select(bitsAs<I>(x > low), x, low);
    x = select(bitsAs<I>(x < high), x, high);

    // m = round(32 x): x = m/32 + r exactly, |r| <= 1/64.
    const V magic = splat<V>(kRoundMagic);
    const V t = x * splat<V>(kTableSteps) + magic;
    const V m = t - magic;
    const V r = x - m * splat<V>(kInvTableSteps);
    const I whole = bitsAs<I>(t) - splatInt<I>(kRoundMagicBits);
    const I entry = whole & splatInt<I>(kTableSize - 1);
    // 2^e as bits: (32 e) << 47 = e << 52, plus the exponent bias.
    const I scaleBits = ((whole - entry) << (52 - kTableBits)) + splatInt<I>(1023ULL << 52);

    V hi;
    V lo;
    for (int i = 0; i < lanes; ++i) {
        const TableEntry& e = kExp2Table[entry[i]];
        hi[i] = e.hi;
        lo[i] = e.lo;
    }
    // 2^r - 1
    const V p =
        r * (splat<V>(kE1) +
             r * (splat<V>(kE2) +
                  r * (splat<V>(kE3) +
                       r * (splat<V>(kE4) +
                            r * (splat<V>(kE5) + r * (splat<V>(kE6) + r * splat<V>(kE7)))))));
    const V result = hi + (hi * p + lo);
    return result * bitsAs<V>(scaleBits);
}

// out[i] = f(in[i]) for i < count, lanes at a time; the tail goes through a padded vector, so
// every element gets the same arithmetic wherever it lies. in and out may be the same array.
template <int lanes, typename F>
inline void mapArray(const double* in, double* out, int count, F f) noexcept {
    using V = typename Types<lanes>::Double;
    int i = 0;
    for (; i + lanes <= count; i += lanes) {
        V v;
        std::memcpy(&v, in + i, sizeof v);
        v = f(v);
        std::memcpy(out + i, &v, sizeof v);
    }
    if (i < count) {
        V v = splat<V>(0.0);
        const int rest = count - i;
        std::memcpy(&v, in + i, sizeof(double) * rest);
        v = f(v);
        std::memcpy(out + i, &v, sizeof(double) * rest);
    }
}

}  // namespace VecMath

}  // namespace
