// The engine's own sine and power of two: within one unit in the last place of the correctly
// rounded value over the inputs the engine gives them, and the same bits from the scalar form
// and from every instruction set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "audio/VecMath.h"

namespace {

using Audio::Simd::Path;

std::uint64_t bitsOf(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

struct Range {
    const char* what;
    bool sine;
    double low;
    double high;
};

// Where the engine uses them: filter angles and LFO phases (which wrap past 2 pi 65536 at a
// block's end); pitch factors, cutoff powers 2^(8c), LFO rates 2^(16 x) and detune factors.
const Range kRanges[] = {
    {"sin, filter angles 0..pi", true, 0.0, 3.141592653589793},
    {"sin, small angles", true, -1e-3, 1e-3},
    {"sin, LFO phases 0..1000", true, 0.0, 1000.0},
    {"sin, LFO phases to the wrap", true, 0.0, 6.283185307179586 * 65536.0 + 30000.0},
    {"exp2, pitch sums", false, -4.0, 4.0},
    {"exp2, cutoffs and LFO speeds", false, 0.0, 16.0},
    {"exp2, wider", false, -60.0, 60.0},
};

// The long double of glibc is the reference; other C libraries' long double sine is not exact
// enough far from 0 to judge a double against.
#if defined(__GLIBC__)
// Distance of got from the exact value in units of the last place of the double nearest it.
double ulpError(double got, long double exact) {
    const double nearest = static_cast<double>(exact);
    const double magnitude = std::fabs(nearest);
    const double ulp =
        std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
    return static_cast<double>(std::fabs(static_cast<long double>(got) - exact) / ulp);
}

// Whole units of the last place between got and the correctly rounded value.
std::int64_t ulpsFromRounded(double got, long double exact) {
    const double nearest = static_cast<double>(exact);
    if (got == nearest) {
        return 0;
    }
    const std::int64_t a = static_cast<std::int64_t>(bitsOf(std::fabs(got)));
    const std::int64_t b = static_cast<std::int64_t>(bitsOf(std::fabs(nearest)));
    return (std::signbit(got) == std::signbit(nearest)) ? std::llabs(a - b) : a + b;
}

TEST(VecMath, WithinOneUlpOfTheRoundedValueOverTheEngineRanges) {
    // Largest errors found (both instruction sets, 2 million random inputs per range and the
    // angles around multiples of pi/2): sin 0.80 ulp, exp2 0.53 ulp.
    constexpr double kLargestSinError = 0.85;
    constexpr double kLargestExp2Error = 0.56;
    std::mt19937_64 random(15);
    constexpr int kCount = 2000000;
    std::vector<double> in(kCount);
    std::vector<double> out(kCount);
    for (const Path path : Audio::Simd::kPaths) {
        if (!Audio::Simd::supported(path)) {
            continue;
        }
        const Audio::Simd::Kernels& k = Audio::Simd::of(path);
        for (const Range& range : kRanges) {
            SCOPED_TRACE(std::string(range.what) + " on " + Audio::Simd::name(path));
            std::uniform_real_distribution<double> pick(range.low, range.high);
            for (double& x : in) {
                x = pick(random);
            }
            (range.sine ? k.sin : k.exp2)(in.data(), out.data(), kCount);
            double largest = 0.0;
            std::int64_t farthest = 0;
            for (int i = 0; i < kCount; ++i) {
                const long double x = in[i];
                const long double exact = range.sine ? sinl(x) : exp2l(x);
                largest = std::max(largest, ulpError(out[i], exact));
                farthest = std::max(farthest, ulpsFromRounded(out[i], exact));
            }
            RecordProperty(std::string(range.what) + " " + Audio::Simd::name(path),
                           std::to_string(largest));
            EXPECT_LE(farthest, 1);
            EXPECT_LE(largest, range.sine ? kLargestSinError : kLargestExp2Error);
        }
    }
}

TEST(VecMath, SineStaysAccurateNextToMultiplesOfHalfPi) {
    // The reduction's hardest inputs: the doubles nearest n pi/2, where the reduced angle is
    // tiny and every bit of pi/2 counts.
    for (int n = 1; n < 300000; n += 7) {
        const double centre = static_cast<double>(n * 1.5707963267948966192313216916397514L);
        double x = centre;
        for (int step = 0; step < 4; ++step, x = std::nextafter(x, 1e9)) {
            const double got = Audio::Math::sin(x);
            ASSERT_LE(ulpsFromRounded(got, sinl(static_cast<long double>(x))), 1) << "x = " << x;
        }
    }
}
#endif

TEST(VecMath, ScalarFormsAndEveryInstructionSetGiveTheSameBits) {
    std::mt19937_64 random(7);
    constexpr int kCount = 4099;  // a tail in every vector width
    std::vector<double> in(kCount);
    for (const Range& range : kRanges) {
        SCOPED_TRACE(range.what);
        std::uniform_real_distribution<double> pick(range.low, range.high);
        for (double& x : in) {
            x = pick(random);
        }
        std::vector<double> base(kCount);
        const Audio::Simd::Kernels& sse2 = Audio::Simd::of(Path::Sse2);
        (range.sine ? sse2.sin : sse2.exp2)(in.data(), base.data(), kCount);
        for (int i = 0; i < kCount; ++i) {
            const double scalar = range.sine ? Audio::Math::sin(in[i]) : Audio::Math::exp2(in[i]);
            ASSERT_EQ(bitsOf(scalar), bitsOf(base[i])) << "x = " << in[i];
        }
        for (const Path path : {Path::Avx2, Path::Avx512}) {
            if (!Audio::Simd::supported(path)) {
                continue;
            }
            SCOPED_TRACE(Audio::Simd::name(path));
            const Audio::Simd::Kernels& k = Audio::Simd::of(path);
            std::vector<double> wide(in);  // in place, as the engine calls them
            (range.sine ? k.sin : k.exp2)(wide.data(), wide.data(), kCount);
            for (int i = 0; i < kCount; ++i) {
                ASSERT_EQ(bitsOf(wide[i]), bitsOf(base[i])) << "x = " << in[i];
            }
        }
    }
}

TEST(VecMath, ExactValuesAndLimits) {
    EXPECT_EQ(Audio::Math::sin(0.0), 0.0);
    EXPECT_EQ(Audio::Math::exp2(0.0), 1.0);
    for (int e = -60; e <= 60; ++e) {
        EXPECT_EQ(Audio::Math::exp2(e), std::ldexp(1.0, e)) << e;
    }
    EXPECT_EQ(Audio::Math::exp2(0.5), 1.4142135623730951);
    // Beyond the normal range the input is limited: finite, never NaN.
    EXPECT_EQ(Audio::Math::exp2(5000.0), std::ldexp(1.0, 1023));
    EXPECT_EQ(Audio::Math::exp2(-5000.0), std::ldexp(1.0, -1022));
    EXPECT_EQ(Audio::Math::exp2(std::numeric_limits<double>::quiet_NaN()), std::ldexp(1.0, -1022));
    EXPECT_EQ(Audio::Math::sin(1.5707963267948966), 1.0);
    EXPECT_EQ(Audio::Math::sin(-1.5707963267948966), -1.0);
    EXPECT_NEAR(Audio::Math::sin(3.141592653589793), 1.2246467991473532e-16, 1e-31);
}

TEST(VecMath, ThePathChangesOnlyToOneThisProcessorRuns) {
    // use() refuses what the processor cannot run and changes nothing then.
    const Path before = Audio::Simd::active().path;
    EXPECT_TRUE(Audio::Simd::use(Path::Sse2));
    EXPECT_EQ(Audio::Simd::active().path, Path::Sse2);
    for (const Path path : {Path::Avx2, Path::Avx512}) {
        EXPECT_EQ(Audio::Simd::use(path), Audio::Simd::supported(path)) << Audio::Simd::name(path);
        EXPECT_EQ(Audio::Simd::active().path, Audio::Simd::supported(path) ? path : Path::Sse2);
        Audio::Simd::use(Path::Sse2);
    }
    Audio::Simd::use(before);
    EXPECT_EQ(Audio::Simd::active().path, before);
    // VORNALUX_SIMD caps the path chosen at start: never wider than the one it names.
    const char* forced = std::getenv("VORNALUX_SIMD");
    if (forced != nullptr && std::string(forced) == "sse2") {
        EXPECT_EQ(before, Path::Sse2);
    } else if (forced != nullptr && std::string(forced) == "avx2") {
        EXPECT_EQ(before, Audio::Simd::supported(Path::Avx2) ? Path::Avx2 : Path::Sse2);
    }
}

}  // namespace
