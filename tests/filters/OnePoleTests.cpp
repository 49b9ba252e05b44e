/*
 * Checks the one-pole low-pass and high-pass against their recurrence: the memory moves towards
 * the input by the cutoff fraction and gains kAntiDenormal at each sample, and the high-pass
 * returns the input minus that memory. The first tests compare exact bits at the extreme cutoffs,
 * with unused resonance and at two sample rates. The later ones measure gain, corner frequency and
 * the response to a constant input. Every test starts with the fixture's new banks, and those that
 * reuse a filter for a comparison reset it first.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include "FilterTestSupport.h"
#include "audio/filters/OnePole.h"

namespace FilterTest {
namespace {

using Audio::kAntiDenormal;

class OnePoleTest : public FilterFixture {};

// A cutoff of 1 gives the old memory no weight, so the low-pass returns the input plus the offset
// and the high-pass only what rounding leaves of the negated offset.
TEST_F(OnePoleTest, CutoffOnePassesTheInputPlusOffset) {
    Stereo block = stereoNoise(256, 1);
    const Stereo input = block;
    Stereo high = block;
    filter(FilterType::OnePoleLP)
        .process(block.left.data(), block.right.data(), block.size(), 1.0, 0.0);
    filter(FilterType::OnePoleHP)
        .process(high.left.data(), high.right.data(), high.size(), 1.0, 0.0);
    for (int i = 0; i < block.size(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        EXPECT_EQ(block.left[k], input.left[k] + kAntiDenormal) << i;
        EXPECT_EQ(block.right[k], input.right[k] + kAntiDenormal) << i;
        EXPECT_EQ(high.left[k], input.left[k] - (input.left[k] + kAntiDenormal)) << i;
        // Near 1 doubles lie about 1e-16 apart, so adding the offset to the input and subtracting
        // it again returns 1e-14 only approximately; 1e-15 leaves room for that.
        EXPECT_NEAR(high.right[k], -kAntiDenormal, 1e-15) << i;
    }
}

TEST_F(OnePoleTest, CutoffZeroHoldsTheMemoryAndAddsTheOffset) {
    // Give both filters a memory first, then close them.
    for (FilterType type : {FilterType::OnePoleLP, FilterType::OnePoleHP}) {
        SCOPED_TRACE(typeName(type));
        Filter& f = filter(type);
        Stereo warm = stereoNoise(64, 2);
        f.process(warm.left.data(), warm.right.data(), warm.size(), 0.3, 0.0);
        // state(0) belongs to the left channel, the one compared below. The casts are unchecked
        // and depend on byType returning the class that matches the type.
        double held = type == FilterType::OnePoleLP ? static_cast<Audio::OnePoleLP&>(f).state(0)
                                                    : static_cast<Audio::OnePoleHP&>(f).state(0);
        // With an empty memory, holding it could not be told from clearing it.
        ASSERT_NE(held, 0.0);

        Stereo block = stereoNoise(128, 3);
        const Stereo input = block;
        f.process(block.left.data(), block.right.data(), block.size(), 0.0, 0.0);
        for (int i = 0; i < block.size(); ++i) {
            const auto k = static_cast<std::size_t>(i);
            // Added once per sample, as the filter does, because held + i * kAntiDenormal would
            // round differently and break the exact comparison.
            held = held + kAntiDenormal;
            const double expected = type == FilterType::OnePoleLP ? held : input.left[k] - held;
            EXPECT_EQ(block.left[k], expected) << i;
        }
    }
}

TEST_F(OnePoleTest, ResonanceIsIgnoredByEveryOperation) {
    const std::vector<double> cutoff = noise(512, 4, 0.5);
    std::vector<double> cutoffs(cutoff.size());
    for (std::size_t i = 0; i < cutoff.size(); ++i) {
        cutoffs[i] = 0.5 + cutoff[i];  // 0..1
    }
    // Any arithmetic with a NaN resonance would spread into the output, and a NaN never compares
    // equal, so a single use of these values fails the test.
    const std::vector<double> garbage(cutoff.size(), std::numeric_limits<double>::quiet_NaN());
    const std::vector<double> zero(cutoff.size(), 0.0);
    const Stereo input = stereoNoise(512, 5);

    for (FilterType type : {FilterType::OnePoleLP, FilterType::OnePoleHP}) {
        SCOPED_TRACE(typeName(type));
        Filter& f = filter(type);

        // Scalar cutoff: process with resonance 0 against every other way of passing one.
        Stereo reference = input;
        // Each run below starts from a cleared memory; without the resets the outputs would differ
        // because of the previous run and not because of the resonance.
        f.reset();
        f.process(reference.left.data(), reference.right.data(), reference.size(), 0.2, 0.0);
        Stereo scalar = input;
        f.reset();
        f.process(scalar.left.data(), scalar.right.data(), scalar.size(), 0.2, 0.9);
        Stereo array = input;
        f.reset();
        f.processResonanceMod(array.left.data(), array.right.data(), array.size(), 0.2,
                              garbage.data());
        EXPECT_EQ(scalar.left, reference.left);
        EXPECT_EQ(array.left, reference.left);
        EXPECT_EQ(array.right, reference.right);

        // Cutoff array: processCutoffMod with resonance 0 against the both-modulated path.
        Stereo modReference = input;
        f.reset();
        f.processCutoffMod(modReference.left.data(), modReference.right.data(), modReference.size(),
                           cutoffs.data(), 0.0);
        Stereo both = input;
        f.reset();
        f.processBothMod(both.left.data(), both.right.data(), both.size(), cutoffs.data(),
                         garbage.data());
        Stereo modScalar = input;
        f.reset();
        f.processCutoffMod(modScalar.left.data(), modScalar.right.data(), modScalar.size(),
                           cutoffs.data(), 1.0);
        EXPECT_EQ(both.left, modReference.left);
        EXPECT_EQ(both.right, modReference.right);
        EXPECT_EQ(modScalar.left, modReference.left);
    }
}

// The cutoff acts directly as the coefficient, so the same samples must come out bit for bit at
// both rates. The rate is changed on the live bank, and the reset gives both runs the same start.
TEST_F(OnePoleTest, OutputDoesNotDependOnTheSampleRate) {
    const Stereo input = stereoNoise(1024, 6);
    for (FilterType type : {FilterType::OnePoleLP, FilterType::OnePoleHP}) {
        SCOPED_TRACE(typeName(type));
        Stereo at44 = input;
        setSampleRate(44100.0f);
        filter(type).reset();
        filter(type).process(at44.left.data(), at44.right.data(), at44.size(), 0.05, 0.0);
        Stereo at96 = input;
        setSampleRate(96000.0f);
        filter(type).reset();
        filter(type).process(at96.left.data(), at96.right.data(), at96.size(), 0.05, 0.0);
        EXPECT_EQ(at44.left, at96.left);
        EXPECT_EQ(at44.right, at96.right);
    }
}

// At a cutoff of 0.05 the corner is about 0.05 * 44100 / 6.283 = 351 Hz, so 50 Hz and 15000 Hz lie
// well to either side. A high-pass still lets about 0.14 through at 50 Hz, hence the loose limit
// of 0.25.
TEST_F(OnePoleTest, LowPassAndHighPassSplitTheSpectrumAtTheCornerOfTheCoefficient) {
    // y = a x + (1 - a) y': the -3 dB corner lies near a fs / (2 pi) for small a.
    constexpr double fs = 44100.0;
    struct Case {
        FilterType type;
        double passHz;
        double stopHz;
    };
    for (const Case& c :
         {Case{FilterType::OnePoleLP, 50.0, 15000.0}, Case{FilterType::OnePoleHP, 15000.0, 50.0}}) {
        SCOPED_TRACE(typeName(c.type));
        EXPECT_GT(sineGain(filter(c.type), fs, c.passHz, 0.05, 0.0), 0.95);
        EXPECT_LT(sineGain(filter(c.type), fs, c.stopHz, 0.05, 0.0), 0.25);
    }
    // sqrt(0.5) is the -3 dB gain. The estimate for 0.02 is 140.4 Hz and the true corner about 1 %
    // higher, inside the 5 % allowed.
    const double lowCorner = crossingFrequency(filter(FilterType::OnePoleLP), fs, 0.02, 0.0,
                                               std::sqrt(0.5), 10.0, 20000.0, false);
    const double highCorner = crossingFrequency(filter(FilterType::OnePoleLP), fs, 0.04, 0.0,
                                                std::sqrt(0.5), 10.0, 20000.0, false);
    EXPECT_NEAR(lowCorner, 0.02 * fs / (2.0 * std::numbers::pi), 0.05 * lowCorner);
    // Doubling a small coefficient doubles the corner almost exactly; the ratio comes out near
    // 2.02.
    EXPECT_NEAR(highCorner / lowCorner, 2.0, 0.1);
}

TEST_F(OnePoleTest, HighPassRemovesDc) {
    // 8192 samples are ample: what remains of the step shrinks by 0.99 per sample, to about 1e-36.
    // The two channels have opposite signs to show that the leftover offset is negative for both.
    Stereo block{std::vector<double>(8192, 0.75), std::vector<double>(8192, -0.5)};
    filter(FilterType::OnePoleHP)
        .process(block.left.data(), block.right.data(), block.size(), 0.01, 0.0);
    // The memory settles 1e-14 / a above the input, so the output settles at -1e-14 / a.
    EXPECT_NEAR(block.left.back(), -kAntiDenormal / 0.01, 5e-14);  // rounding near 0.75
    EXPECT_NEAR(block.right.back(), -kAntiDenormal / 0.01, 5e-14);
    EXPECT_GT(block.left.front(), 0.7);  // the step passes at first
}

}  // namespace
}  // namespace FilterTest
