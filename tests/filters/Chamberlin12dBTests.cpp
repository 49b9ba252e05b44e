/*
 * Checks a two-pole state-variable filter from its coefficient arithmetic up to its measured
 * frequency response. The first tests call the static coefficient functions directly, without a
 * filter object, and pin damping, angle and the limit on the frequency coefficient to known
 * numbers. The later ones run blocks through objects taken from the fixture and compare output
 * nodes, gains and corner frequencies with closed-form values. A filter object keeps its memories
 * between process calls, so runs that must start alike need a reset or a separate object.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "FilterTestSupport.h"
#include "audio/filters/Chamberlin12dB.h"

namespace FilterTest {
namespace {

using Audio::Chamberlin12dB;
using Audio::kAntiDenormal;

// The order matters: the test of the shared recursion reads its outputs by position, 0 low, 1
// high, 2 band, 3 peak and 4 notch. A type inserted in the middle would pair outputs with the
// wrong formulas.
constexpr FilterType kStateVariableTypes[] = {
    FilterType::Chamberlin12dBLP, FilterType::Chamberlin12dBHP, FilterType::Chamberlin12dBBP,
    FilterType::Chamberlin12dBPeak, FilterType::Chamberlin12dBNotch};

class Chamberlin12dBTest : public FilterFixture {
protected:
    // The static cast has no run-time check, so type must be one of the five state-variable types;
    // using the reference for another type would be undefined behaviour.
    Chamberlin12dB& svf(FilterType type) { return static_cast<Chamberlin12dB&>(filter(type)); }
};

TEST(Chamberlin12dBCoefficients, DampingFromResonance) {
    struct Case {
        double resonance;
        double damping;
    };
    const Case cases[] = {
        {0.0, 1.0},
        {0.5, 0.5},
        {0.99, 1.0 - 0.99},                              // below the single-precision 0.99
        {0.9900000095367432, 1.0 - 0.9900000095367432},  // equal to it: still 1 - r
        {0.995, 0.009999999776482582},                   // above: the single-precision 0.01
        {1.0, 0.009999999776482582},
    };
    for (const Case& c : cases) {
        // The comparison is exact on purpose: a double-precision 0.01 in place of the
        // single-precision one would fail here.
        EXPECT_EQ(Chamberlin12dB::dampingFor(c.resonance), c.damping) << c.resonance;
    }
}

TEST(Chamberlin12dBCoefficients, ClampOfTheFrequencyCoefficient) {
    struct Case {
        double sampleRate;
        double cutoff;
        double resonance;
        double omega;
        double f;
    };
    const Case cases[] = {
        {44100.0, 1.0, 0.0, 1.0942145841074653, 0.9900000002235174},
        {44100.0, 1.0, 0.5, 1.0942145841074653, 1.4900000002235174},
        {44100.0, 1.0, 0.8, 1.0942145841074653, 1.777136435430784},
        {44100.0, 1.0, 1.0, 1.0942145841074653, 1.777136435430784},
        {32000.0, 1.0, 1.0, 1.5079644737231006, 1.9800000004470348},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.sampleRate << " Hz, c " << c.cutoff << ", r " << c.resonance);
        const Chamberlin12dB::Coefficients k =
            Chamberlin12dB::coefficients(c.cutoff, c.resonance, c.sampleRate);
        EXPECT_DOUBLE_EQ(k.omega, c.omega);
        EXPECT_DOUBLE_EQ(k.f, c.f);
        EXPECT_EQ(k.q, Chamberlin12dB::dampingFor(c.resonance));
    }
    // Unclamped at 32000 Hz the coefficient would be 2 sin(omega) = 1.9960534568565431.
    EXPECT_DOUBLE_EQ(2.0 * std::sin(Chamberlin12dB::omegaFor(1.0, 32000.0)), 1.9960534568565431);
}

// The replacement lies 0.01 below the limit, so f steps down at the onset: with q = 1 it climbs to
// just under 1 and then drops to 0.99.
TEST(Chamberlin12dBCoefficients, ClampStartsWhereTwoSinOmegaReachesTwoMinusQ) {
    // At 44100 Hz and r = 0 the clamp starts at c = 0.8670797 (2 sin omega = 1).
    const double below = Chamberlin12dB::coefficients(0.86707, 0.0, 44100.0).f;
    EXPECT_LT(below, 1.0);
    EXPECT_GT(below, 0.9999);
    // Past the onset the value depends on q alone, so different cutoffs must give the identical
    // double.
    for (double c : {0.86709, 0.9, 1.0}) {
        EXPECT_EQ(Chamberlin12dB::coefficients(c, 0.0, 44100.0).f, 0.9900000002235174) << c;
    }
}

// At 8000 Hz and c = 1, omega is pi * 15360 / 8000 = 6.03 and 2 sin(omega) is about -0.50, which
// an upper limit alone would let through.
TEST(Chamberlin12dBCoefficients, FrequencyNeverTurnsNegative) {
    // Below 15360 Hz the top cutoffs put omega past pi, where 2 sin(omega) < 0.
    for (double fs : {8000.0, 11025.0, 15000.0}) {
        // 1/256 is exact in binary, so the running sum reaches 1.0 without rounding and the top
        // cutoff is included.
        for (double c = 0.0; c <= 1.0; c += 1.0 / 256.0) {
            const double f = Chamberlin12dB::coefficients(c, 1.0, fs).f;
            EXPECT_GE(f, 0.0) << fs << " Hz, c " << c;
            EXPECT_LT(f, 2.0 - 0.01) << fs << " Hz, c " << c;
        }
    }
}

// Controls above 1 act as 1, and NaN acts as 0. NaN deserves its own case because every ordered
// comparison with it is false, so whether a clamp catches it depends on how the comparison is
// written.
TEST(Chamberlin12dBCoefficients, OutOfRangeControlsAreLimited) {
    const auto top = Chamberlin12dB::coefficients(1.0, 1.0, 44100.0);
    const auto above = Chamberlin12dB::coefficients(7.0, 3.0, 44100.0);
    EXPECT_EQ(above.omega, top.omega);
    EXPECT_EQ(above.f, top.f);
    EXPECT_EQ(above.q, top.q);
    const auto bottom = Chamberlin12dB::coefficients(0.0, 0.0, 44100.0);
    const auto nan = Chamberlin12dB::coefficients(std::nan(""), std::nan(""), 44100.0);
    EXPECT_EQ(nan.omega, bottom.omega);
    EXPECT_EQ(nan.q, bottom.q);
}

TEST_F(Chamberlin12dBTest, ProcessUsesTheClampedCoefficients) {
    Stereo block = stereoNoise(16, 1);
    svf(FilterType::Chamberlin12dBLP)
        .process(block.left.data(), block.right.data(), block.size(), 1.0, 0.0);
    // lastCoefficients reports what the final sample of the call used, which ties the block run to
    // the static function: q = 1 gives 2 - 1 - 0.01.
    EXPECT_EQ(svf(FilterType::Chamberlin12dBLP).lastCoefficients().f, 0.9900000002235174);

    // Above the clamp onset every cutoff gives the same output.
    const Stereo input = stereoNoise(512, 2);
    Stereo at09 = input;
    Stereo at10 = input;
    // Both runs use one object, so each begins with a reset; otherwise the second would start from
    // the memories of the first and differ for that reason alone.
    svf(FilterType::Chamberlin12dBHP).reset();
    svf(FilterType::Chamberlin12dBHP).process(at09.left.data(), at09.right.data(), 512, 0.9, 0.0);
    svf(FilterType::Chamberlin12dBHP).reset();
    svf(FilterType::Chamberlin12dBHP).process(at10.left.data(), at10.right.data(), 512, 1.0, 0.0);
    EXPECT_EQ(at09.left, at10.left);
}

TEST_F(Chamberlin12dBTest, ClampDoesNotCarryOverToTheNextSample) {
    // At c = 1 the clamp acts for r = 0 and not for r = 1; with c = 0.5 it never acts.
    const int n = 64;
    std::vector<double> alternatingResonance(n);
    std::vector<double> alternatingCutoff(n);
    for (int i = 0; i < n; ++i) {
        // Even samples are clamped and odd ones are not. n has to be even, so that the last index,
        // 63, is odd and the check of the final coefficient below holds.
        alternatingResonance[static_cast<std::size_t>(i)] = (i % 2 == 0) ? 0.0 : 1.0;
        alternatingCutoff[static_cast<std::size_t>(i)] = (i % 2 == 0) ? 1.0 : 0.5;
    }
    struct Case {
        Operation op;
        std::vector<double> cutoff;
        std::vector<double> resonance;
    };
    const Case cases[] = {
        {Operation::CutoffMod, alternatingCutoff, std::vector<double>(n, 0.0)},
        {Operation::ResonanceMod, std::vector<double>(n, 1.0), alternatingResonance},
        {Operation::BothMod, std::vector<double>(n, 1.0), alternatingResonance},
    };
    const Stereo input = stereoNoise(n, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.op));
        Chamberlin12dB& f = svf(FilterType::Chamberlin12dBLP);
        Filter& reference = twin(FilterType::Chamberlin12dBLP);
        f.reset();
        reference.reset();
        Stereo block = input;
        runArrays(f, c.op, block, c.cutoff, c.resonance);
        Stereo expected = input;
        for (std::size_t i = 0; i < input.left.size(); ++i) {
            // One-sample calls hand over each sample's controls as scalars, so a clamped
            // coefficient carried into the next sample of the block run would show up as a
            // difference.
            reference.process(&expected.left[i], &expected.right[i], 1, c.cutoff[i],
                              c.resonance[i]);
        }
        EXPECT_EQ(block.left, expected.left);
        EXPECT_EQ(block.right, expected.right);
        // The last sample is unclamped: its coefficient is 2 sin(omega) again.
        EXPECT_EQ(f.lastCoefficients().f,
                  2.0 * std::sin(Chamberlin12dB::omegaFor(c.cutoff.back(), 44100.0)));
    }
}

// Five separate objects get the same input and controls. Peak and notch can be compared exactly,
// because low and high are the same doubles in each object and only one subtraction or addition
// follows.
TEST_F(Chamberlin12dBTest, LeavesShareOneRecursionAndDifferInTheNodeTheyWrite) {
    const Stereo input = stereoNoise(2048, 4);
    Stereo out[5];
    for (int t = 0; t < 5; ++t) {
        out[t] = input;
        svf(kStateVariableTypes[t])
            .process(out[t].left.data(), out[t].right.data(), input.size(), 0.55, 0.4);
    }
    const Stereo& low = out[0];
    const Stereo& high = out[1];
    const Stereo& band = out[2];
    for (std::size_t i = 0; i < input.left.size(); ++i) {
        EXPECT_EQ(out[3].left[i], low.left[i] - high.left[i]) << i;  // peak
        EXPECT_EQ(out[4].left[i], low.left[i] + high.left[i]) << i;  // notch
        EXPECT_EQ(out[3].right[i], low.right[i] - high.right[i]) << i;
        EXPECT_EQ(out[4].right[i], low.right[i] + high.right[i]) << i;
    }
    // The nodes themselves: high = x - low - q band' + 1e-14 with band' of the previous sample.
    const double q = Chamberlin12dB::dampingFor(0.4);
    // The memories start at zero, so the band before the first sample is 0.
    double previousBand = 0.0;
    for (std::size_t i = 0; i < input.left.size(); ++i) {
        const double expected = input.left[i] - low.left[i] - q * previousBand + kAntiDenormal;
        EXPECT_NEAR(high.left[i], expected, 1e-12) << i;
        // Stored after the check, since the high node uses the band from before this sample's
        // update.
        previousBand = band.left[i];
    }
}

// Adding low to high = x - low - q band' + offset cancels low, which leaves the formula tested
// here; r = 0.7 gives q = 0.3.
TEST_F(Chamberlin12dBTest, NotchIsInputMinusDampedBandPlusOffset) {
    Chamberlin12dB& notch = svf(FilterType::Chamberlin12dBNotch);
    const Stereo input = stereoNoise(1024, 5);
    const double q = Chamberlin12dB::dampingFor(0.7);
    for (std::size_t i = 0; i < input.left.size(); ++i) {
        // Read before process, which moves the band memory on to the new sample; index 0 is the
        // left channel and 1 the right.
        const double bandBefore[2] = {notch.band(0), notch.band(1)};
        double l = input.left[i];
        double r = input.right[i];
        notch.process(&l, &r, 1, 0.6, 0.7);
        EXPECT_NEAR(l, input.left[i] - q * bandBefore[0] + kAntiDenormal, 1e-12) << i;
        EXPECT_NEAR(r, input.right[i] - q * bandBefore[1] + kAntiDenormal, 1e-12) << i;
    }
}

// At rest low stands still only if band is 0, and band only if high is 0. Then 0 = 0 - low - q * 0
// + 1e-14, so low is 1e-14. The tolerance is far below that offset, so a low-pass output of plain
// 0 would fail.
TEST_F(Chamberlin12dBTest, SilentInputSettlesAtTheOffset) {
    Chamberlin12dB& low = svf(FilterType::Chamberlin12dBLP);
    Chamberlin12dB& band = svf(FilterType::Chamberlin12dBBP);
    Stereo lowBlock = stereoNoise(256, 6);
    Stereo bandBlock = lowBlock;
    low.process(lowBlock.left.data(), lowBlock.right.data(), 256, 0.5, 0.3);
    band.process(bandBlock.left.data(), bandBlock.right.data(), 256, 0.5, 0.3);
    low.reset();
    band.reset();
    Stereo silentLow{std::vector<double>(44100, 0.0), std::vector<double>(44100, 0.0)};
    Stereo silentBand = silentLow;
    low.process(silentLow.left.data(), silentLow.right.data(), silentLow.size(), 0.5, 0.3);
    band.process(silentBand.left.data(), silentBand.right.data(), silentBand.size(), 0.5, 0.3);
    EXPECT_NEAR(silentLow.left.back(), kAntiDenormal, 1e-22);
    EXPECT_NEAR(silentLow.right.back(), kAntiDenormal, 1e-22);
    EXPECT_NEAR(silentBand.left.back(), 0.0, 1e-22);
    EXPECT_NEAR(silentBand.right.back(), 0.0, 1e-22);
}

// With q = 1, at 1/16 of the cutoff the band gain is near 1/16 = 0.0625 and the high gain near
// 1/256 = 0.004. At 8 times the cutoff the band gain is near 1/8 = 0.125 and the low gain near
// 1/64 = 0.016. At the cutoff itself low - high is -2j, a gain of 2, and low + high is 0.
TEST_F(Chamberlin12dBTest, FrequencyResponseOfEachNode) {
    constexpr double fs = 44100.0;
    constexpr double cutoff = 0.5;  // nominal 60 * 2^4 = 960 Hz
    const double centre = 60.0 * std::exp2(8.0 * cutoff);
    struct Range {
        double min;
        double max;
    };
    struct Case {
        FilterType type;
        Range low;     // gain at centre / 16
        Range middle;  // at the nominal cutoff
        Range high;    // at centre * 8
    };
    // q = 1: low and high are -j and +j at the nominal cutoff, 12 dB per octave outside it.
    const Case cases[] = {
        {FilterType::Chamberlin12dBLP, {0.95, 1.05}, {0.95, 1.05}, {0.0, 0.03}},
        {FilterType::Chamberlin12dBHP, {0.0, 0.01}, {0.95, 1.05}, {0.95, 1.12}},
        {FilterType::Chamberlin12dBBP, {0.04, 0.08}, {0.98, 1.02}, {0.1, 0.16}},
        {FilterType::Chamberlin12dBPeak, {0.95, 1.05}, {1.95, 2.05}, {0.95, 1.15}},
        {FilterType::Chamberlin12dBNotch, {0.95, 1.05}, {0.0, 0.01}, {0.95, 1.1}},
    };
    const auto expectIn = [](double gain, Range range, const char* where) {
        EXPECT_GE(gain, range.min) << where;
        EXPECT_LE(gain, range.max) << where;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(typeName(c.type));
        expectIn(sineGain(filter(c.type), fs, centre / 16.0, cutoff, 0.0), c.low, "low");
        expectIn(sineGain(filter(c.type), fs, centre, cutoff, 0.0), c.middle, "middle");
        expectIn(sineGain(filter(c.type), fs, centre * 8.0, cutoff, 0.0), c.high, "high");
    }
}

// For Q = 1 the squared low-pass gain is 1 / ((1 - x^2)^2 + x^2) with x = f / fc. Setting it to
// 1/2 gives x^4 - x^2 - 1 = 0, so x^2 = 1.618 and x = 1.272. The corner is then near 1221 Hz for c
// = 0.5, and the mirrored high-pass corner near 755 Hz.
TEST_F(Chamberlin12dBTest, CornerMovesOneOctavePerEighthOfTheCutoffRange) {
    // q = 1 (Q = 1): the low-pass -3 dB point lies at 1.272 times the nominal cutoff.
    constexpr double fs = 96000.0;
    setSampleRate(static_cast<float>(fs));
    Filter& low = filter(FilterType::Chamberlin12dBLP);
    const double atHalf =
        crossingFrequency(low, fs, 0.5, 0.0, std::sqrt(0.5), 20.0, 20000.0, false);
    const double octaveUp =
        crossingFrequency(low, fs, 0.625, 0.0, std::sqrt(0.5), 20.0, 20000.0, false);
    EXPECT_NEAR(atHalf, 1.272 * 960.0, 0.03 * atHalf);
    EXPECT_NEAR(octaveUp / atHalf, 2.0, 0.06);
    const double highCorner = crossingFrequency(filter(FilterType::Chamberlin12dBHP), fs, 0.5, 0.0,
                                                std::sqrt(0.5), 20.0, 20000.0, true);
    EXPECT_NEAR(highCorner, 960.0 / 1.272, 0.03 * highCorner);
}

TEST_F(Chamberlin12dBTest, ResonanceRaisesTheGainAtTheCutoff) {
    constexpr double fs = 44100.0;
    // c = 0.4 puts the nominal cutoff at 60 * 2^3.2, about 551 Hz.
    const double centre = 60.0 * std::exp2(8.0 * 0.4);
    Filter& low = filter(FilterType::Chamberlin12dBLP);
    const double flat = sineGain(low, fs, centre, 0.4, 0.0);
    const double resonant = sineGain(low, fs, centre, 0.4, 0.9);  // q = 0.1: gain 1 / q
    EXPECT_NEAR(flat, 1.0, 0.05);
    EXPECT_NEAR(resonant, 10.0, 1.0);
}

TEST_F(Chamberlin12dBTest, FullResonanceStaysFiniteWithModulatedCutoff) {
    constexpr int kBlocks = 120;
    constexpr int kBlock = 512;
    for (float fs : {22050.0f, 44100.0f, 96000.0f, 192000.0f}) {
        setSampleRate(fs);
        for (FilterType type : kStateVariableTypes) {
            SCOPED_TRACE(testing::Message() << typeName(type) << " at " << fs << " Hz");
            Filter& f = filter(type);
            f.reset();
            double peak = 0.0;
            // Kept apart from peak because comparisons with NaN are false, so a maximum could pass
            // over one.
            bool finite = true;
            for (int b = 0; b < kBlocks; ++b) {
                Stereo block = stereoNoise(kBlock, 100u + static_cast<unsigned>(b));
                block.left[static_cast<std::size_t>(b % kBlock)] = 1.0;  // an impulse per block
                std::vector<double> cutoff(kBlock);
                for (int i = 0; i < kBlock; ++i) {
                    // A triangle sweep over the whole range, a few cycles per block.
                    const double phase = std::fmod((b * kBlock + i) / 300.0, 2.0);
                    // The sweep runs on across blocks: sample 0 of block 1 is position 512, so
                    // phase is 1.707 and the cutoff 0.293.
                    cutoff[static_cast<std::size_t>(i)] = phase < 1.0 ? phase : 2.0 - phase;
                }
                const std::vector<double> resonance(kBlock, 1.0);
                const Operation op = (b % 2 == 0) ? Operation::CutoffMod : Operation::BothMod;
                runArrays(f, op, block, cutoff, resonance);
                Stereo still = stereoNoise(kBlock, 500u + static_cast<unsigned>(b));
                // The same object continues with a fixed cutoff, so this run starts from whatever
                // memories the sweep left behind.
                runConstant(f, Operation::Process, still, cutoff.back(), 1.0);
                finite = finite && allFinite(block.left) && allFinite(block.right) &&
                         allFinite(still.left) && allFinite(still.right);
                peak = std::max({peak, peakMagnitude(block.left), peakMagnitude(still.right)});
            }
            EXPECT_TRUE(finite);
            EXPECT_LT(peak, 1e5);
        }
    }
}

}  // namespace
}  // namespace FilterTest
