/*
 * Checks a four-stage low-pass with feedback in two layers. The plain tests call the static
 * functions that turn cutoff, resonance and sample rate into the pole coefficient k, a position in
 * the feedback table and the feedback amount fb. The fixture tests run audio through the bank's
 * filter, and several compare it with closed formulas that take k and fb from those same
 * functions. Processing overwrites its buffers and keeps state between calls, which decides where
 * inputs are refilled and where the filter is reset.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "FilterTestSupport.h"
#include "audio/filters/Moog4Pole.h"

namespace FilterTest {
namespace {

using Audio::kAntiDenormal;
using Audio::Moog4Pole;

class Moog4PoleTest : public FilterFixture {
protected:
    Filter& ladder() { return filter(FilterType::Moog24dBLP); }
    // Runs a constant input long enough to settle and returns the last left output.
    double settle(double input, double cutoff, double resonance) {
        Stereo block{std::vector<double>(Audio::kMaxBlock, input),
                     std::vector<double>(Audio::kMaxBlock, input)};
        // Resetting first makes the calls independent, so a loop over resonances can reuse one
        // filter without the memory of the previous run.
        ladder().reset();
        for (int b = 0; b < 16; ++b) {
            // Processing works in place, so after a pass the buffers hold output; without the
            // refill the next pass would filter its own result.
            std::fill(block.left.begin(), block.left.end(), input);
            std::fill(block.right.begin(), block.right.end(), input);
            ladder().process(block.left.data(), block.right.data(), block.size(), cutoff,
                             resonance);
        }
        // The same input on both sides must give bit-equal output, so the left value can stand for
        // both.
        EXPECT_EQ(block.left.back(), block.right.back());
        return block.left.back();
    }
};

TEST(Moog4PoleTable, EndsCentreAndShape) {
    const auto& table = Moog4Pole::feedbackTable;
    ASSERT_EQ(table.size(), 199u);
    EXPECT_EQ(table[0], 0.999969);
    EXPECT_EQ(table[Moog4Pole::kTableCentre], 0.448883);
    EXPECT_EQ(table[198], 0.25375);
    // Entries 13 and 14 are the pair that the worked example in the next test interpolates
    // between.
    EXPECT_EQ(table[13], 0.882141);
    EXPECT_EQ(table[14], 0.873962);
    for (std::size_t i = 1; i < table.size(); ++i) {
        EXPECT_LT(table[i], table[i - 1]) << i;
        // Smooth: neighbouring steps differ little.
        if (i >= 2) {
            const double step = table[i - 1] - table[i];
            const double previous = table[i - 2] - table[i - 1];
            // The tolerance is a fifth of the previous step, so it is positive only while the
            // table falls strictly. Two steps need three entries, hence the start at 2.
            EXPECT_NEAR(step, previous, 0.2 * previous) << i;
        }
    }
}

TEST(Moog4PoleCoefficients, WorkedExampleAt44100) {
    const double x = Moog4Pole::normalisedFrequency(0.5, 44100.0);
    EXPECT_DOUBLE_EQ(x, 0.04353741496598639);
    const double k = Moog4Pole::poleCoefficient(x);
    EXPECT_DOUBLE_EQ(k, -0.8649861551218865);
    // The position is k times 99, split into floor and remainder: -0.8649862 * 99 = -85.63363
    // gives index -86 and fraction 0.36637. Truncating instead would leave a negative fraction for
    // negative k.
    const Moog4Pole::TablePosition at = Moog4Pole::tablePosition(k);
    EXPECT_EQ(at.index, -86);
    EXPECT_DOUBLE_EQ(at.fraction, 0.3663706429332336);
    // The index counts from the centre entry 99, so -86 lands on entry 13: 0.882141 + 0.36637 *
    // (0.873962 - 0.882141) = 0.879144.
    EXPECT_DOUBLE_EQ(Moog4Pole::feedbackScale(k), 0.8791444545114491);
    const Moog4Pole::Coefficients c = Moog4Pole::coefficients(0.5, 1.0, 44100.0);
    EXPECT_DOUBLE_EQ(c.k, -0.8649861551218865);
    EXPECT_DOUBLE_EQ(c.scale, 0.8791444545114491);
    // Full resonance gives about 0.98 of the scale, 0.879144 * 0.98 = 0.861562, and resonance 0
    // must give exactly zero feedback.
    EXPECT_DOUBLE_EQ(c.fb, 0.8615615821895698);
    EXPECT_EQ(Moog4Pole::coefficients(0.5, 0.0, 44100.0).fb, 0.0);
}

TEST(Moog4PoleCoefficients, PoleCoefficientAcrossRates) {
    struct Case {
        double sampleRate;
        double cutoff;
        double k;
    };
    const Case cases[] = {
        {44100.0, 0.0, -0.99824},
        {44100.0, 1.0, 0.76398},
        {96000.0, 0.0, -0.99963},  // x raised to 0.0023
        {192000.0, 0.0, -0.99963},
    };
    for (const Case& c : cases) {
        // The expected values carry five decimals, hence half a unit of the last one as tolerance.
        // 96000 and 192000 Hz share a value at cutoff 0 because the floor on x applies to both.
        EXPECT_NEAR(Moog4Pole::coefficients(c.cutoff, 0.0, c.sampleRate).k, c.k, 5e-6)
            << c.sampleRate << " Hz, c " << c.cutoff;
    }
    EXPECT_EQ(Moog4Pole::normalisedFrequency(0.0, 96000.0), 0.002300000051036477);
}

TEST(Moog4PoleCoefficients, TablePositionStaysInsideTheTable) {
    // Low rates drive the fit below -1 at the top cutoffs; other values must not escape either.
    const auto check = [](double k, const char* what) {
        const Moog4Pole::TablePosition at = Moog4Pole::tablePosition(k);
        EXPECT_GE(at.index, -Moog4Pole::kTableCentre) << what;
        // Interpolation also reads the entry after the indexed one, so that one has to exist too.
        // This caps the index at 98, and k = 1.0 becomes index 98 with fraction 1, which is why a
        // fraction of exactly 1 is allowed.
        EXPECT_LE(at.index + Moog4Pole::kTableCentre + 1, Moog4Pole::kTableSize - 1) << what;
        EXPECT_GE(at.fraction, 0.0) << what;
        EXPECT_LE(at.fraction, 1.0) << what;
    };
    for (double fs : {8000.0, 11025.0, 16000.0, 17154.0, 44100.0}) {
        for (int step = 0; step <= 512; ++step) {
            const double c = step / 512.0;
            const Moog4Pole::Coefficients coef = Moog4Pole::coefficients(c, 1.0, fs);
            EXPECT_GE(coef.k, -1.0);
            EXPECT_LT(coef.k, 1.0);
            check(coef.k, "sweep");
            EXPECT_LE(coef.scale, Moog4Pole::feedbackTable.front());
            EXPECT_GE(coef.scale, Moog4Pole::feedbackTable.back());
        }
    }
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : {1e300, -1e300, inf, -inf, std::nan("")}) {
        const double k = Moog4Pole::poleCoefficient(x);
        // Ordered comparisons with NaN are false, so these two checks also fail if a NaN reaches
        // k.
        EXPECT_GE(k, -1.0) << x;
        EXPECT_LT(k, 1.0) << x;
    }
    for (double k : {-1.0, 0.0, std::nextafter(1.0, 0.0), 1.0}) {
        check(k, "edge");
        EXPECT_TRUE(std::isfinite(Moog4Pole::feedbackScale(k))) << k;
    }
    EXPECT_EQ(Moog4Pole::feedbackScale(-1.0), Moog4Pole::feedbackTable.front());
    EXPECT_EQ(Moog4Pole::feedbackScale(1.0), Moog4Pole::feedbackTable.back());
    for (double v : {1e300, -1e300, std::nan("")}) {
        // The same extreme value goes in as cutoff and as resonance, so both have to be limited;
        // fb above the first table entry would mean that resonance left its range.
        const Moog4Pole::Coefficients c = Moog4Pole::coefficients(v, v, 44100.0);
        EXPECT_TRUE(std::isfinite(c.k) && std::isfinite(c.fb)) << v;
        EXPECT_LE(c.fb, Moog4Pole::feedbackTable.front());
    }
}

// The factor 2 is 0.25 at the input, a gain of 2 in each of the four stages and 0.5 at the output:
// 0.25 * 16 * 0.5. The feedback divides it by 1 + 4 fb, so with fb = 0 an input of 0.5 settles at
// 1.0.
TEST_F(Moog4PoleTest, DcGainIsTwoOverOnePlusFourFeedback) {
    for (double r : {0.0, 0.3, 0.7, 1.0}) {
        const double fb = Moog4Pole::coefficients(0.4, r, 44100.0).fb;
        EXPECT_NEAR(settle(0.5, 0.4, r), 2.0 * 0.5 / (1.0 + 4.0 * fb), 1e-9) << r;
    }
    EXPECT_NEAR(settle(0.5, 0.4, 0.0), 1.0, 1e-9);
}

TEST_F(Moog4PoleTest, SilentInputSettlesAtTheOffsetThroughTheDcGain) {
    for (double r : {0.0, 1.0}) {
        const double fb = Moog4Pole::coefficients(0.6, r, 44100.0).fb;
        // The offset joins after the input's factor of 0.25, so it meets only 16 * 0.5 = 8. The
        // tolerance has to be this small because the result itself is below 1e-13.
        EXPECT_NEAR(settle(0.0, 0.6, r), 8.0 * kAntiDenormal / (1.0 + 4.0 * fb), 1e-24) << r;
    }
}

TEST_F(Moog4PoleTest, FirstSampleOfAnImpulsePassesFourStages) {
    // Each stage starts from rest: s' = v (1 + k) and the stage output equals s'.
    for (double r : {0.0, 1.0}) {  // the feedback reads a zero lastOut on the first sample
        const double k = Moog4Pole::coefficients(0.3, r, 44100.0).k;
        ladder().reset();
        double l = 1.0;
        double right = -0.5;
        ladder().process(&l, &right, 1, 0.3, r);
        // The inputs 1.0 and -0.5 become 0.25 and -0.125 before the offset is added. Different
        // sizes and signs would also reveal swapped channels.
        EXPECT_NEAR(l, 0.5 * (0.25 + kAntiDenormal) * std::pow(1.0 + k, 4.0), 1e-15) << r;
        EXPECT_NEAR(right, 0.5 * (-0.125 + kAntiDenormal) * std::pow(1.0 + k, 4.0), 1e-15) << r;
    }
}

// Alternating +1 and -1 is a tone at half the sample rate, where a stage with a zero at z = -1
// passes nothing once it has settled.
TEST_F(Moog4PoleTest, NyquistIsCancelledByTheStageZeros) {
    Stereo block{std::vector<double>(8192), std::vector<double>(8192)};
    for (std::size_t i = 0; i < block.left.size(); ++i) {
        block.left[i] = (i % 2 == 0) ? 1.0 : -1.0;
        block.right[i] = -block.left[i];
    }
    ladder().process(block.left.data(), block.right.data(), 4096, 0.9, 0.0);
    // There is no reset here: the second call goes on from the state of the first, so the start-up
    // transient has 8192 samples to fade before the last one is read.
    ladder().process(block.left.data() + 4096, block.right.data() + 4096, 4096, 0.9, 0.0);
    EXPECT_LT(std::abs(block.left.back()), 1e-9);
    EXPECT_LT(std::abs(block.right.back()), 1e-9);
}

TEST_F(Moog4PoleTest, LowPassSlopeAndCornerTracking) {
    constexpr double fs = 44100.0;
    // 24 dB per octave well above the corner (about 90 Hz at c = 0.25): an octave costs about 16.
    const double oneOctave = sineGain(ladder(), fs, 800.0, 0.25, 0.0);
    const double twoOctaves = sineGain(ladder(), fs, 1600.0, 0.25, 0.0);
    EXPECT_NEAR(oneOctave / twoOctaves, 16.0, 3.0);
    EXPECT_NEAR(sineGain(ladder(), fs, 30.0, 0.5, 0.0), 2.0, 0.02);

    // -3 dB point (relative to the DC gain of 2): about one octave per eighth of the range.
    const double level = 2.0 * std::sqrt(0.5);
    // The two cutoffs are 0.125 apart, one eighth of the range, so the corners should differ by a
    // factor near 2. The last argument selects the falling crossing of a low-pass.
    const double lower = crossingFrequency(ladder(), fs, 0.4, 0.0, level, 20.0, 20000.0, false);
    const double upper = crossingFrequency(ladder(), fs, 0.525, 0.0, level, 20.0, 20000.0, false);
    EXPECT_NEAR(upper / lower, 2.0, 0.3);
    EXPECT_GT(lower, 150.0);
    EXPECT_LT(upper, 1000.0);
}

TEST_F(Moog4PoleTest, ResonancePeaksNearTheCutoff) {
    constexpr double fs = 44100.0;
    // Find the strongest response at full resonance and check it stands above the flat one.
    double bestGain = 0.0;
    double bestHz = 0.0;
    // Semitone steps make about 64 probes from 200 to 8000 Hz, a grid fine enough to land near a
    // narrow peak.
    for (double hz = 200.0; hz < 8000.0; hz *= std::exp2(1.0 / 12.0)) {
        const double gain = sineGain(ladder(), fs, hz, 0.5, 1.0, 16384);
        if (gain > bestGain) {
            bestGain = gain;
            bestHz = hz;
        }
    }
    // The gain without resonance is measured at the same frequency, so the ratio shows what the
    // feedback alone adds.
    EXPECT_GT(bestGain, 10.0 * sineGain(ladder(), fs, bestHz, 0.5, 0.0, 16384));
    EXPECT_GT(bestGain, 5.0);
}

TEST_F(Moog4PoleTest, FullResonanceStaysFiniteWithModulatedCutoff) {
    constexpr int kBlocks = 120;
    constexpr int kBlock = 512;
    for (float fs : {8000.0f, 22050.0f, 44100.0f, 96000.0f, 192000.0f}) {
        SCOPED_TRACE(testing::Message() << fs << " Hz");
        setSampleRate(fs);
        Filter& f = ladder();
        // One reset per rate: from here the state runs on through the blocks and the three
        // modulated operations, so an instability has 120 * 1024 = 122880 samples to grow.
        f.reset();
        double peak = 0.0;
        bool finite = true;
        for (int b = 0; b < kBlocks; ++b) {
            Stereo block = stereoNoise(kBlock, 200u + static_cast<unsigned>(b));
            // The impulse moves 7 samples per block and wraps round: block 73 has it at 511, block
            // 74 at 518 - 512 = 6.
            block.right[static_cast<std::size_t>((7 * b) % kBlock)] = -1.0;  // impulses
            std::vector<double> cutoff(kBlock);
            for (int i = 0; i < kBlock; ++i) {
                // A triangle that rises from 0 to 1 in 250 samples and falls back in the next 250;
                // sample 375 has phase 1.5 and so cutoff 0.5. Counting from the first block keeps
                // it continuous across block borders.
                const double phase = std::fmod((b * kBlock + i) / 250.0, 2.0);
                cutoff[static_cast<std::size_t>(i)] = phase < 1.0 ? phase : 2.0 - phase;
            }
            const std::vector<double> resonance(kBlock, 1.0);
            const Operation op = (b % 2 == 0) ? Operation::CutoffMod : Operation::BothMod;
            runArrays(f, op, block, cutoff, resonance);
            Stereo still = stereoNoise(kBlock, 700u + static_cast<unsigned>(b));
            // Holding the sweep's last cutoff avoids a jump on the way into this block, and the
            // next sweep block resumes one step further on.
            runConstant(f, Operation::ResonanceMod, still, cutoff.back(), 1.0);
            // Finiteness is tracked apart from the peak, because a maximum built on comparisons
            // can drop a NaN.
            finite = finite && allFinite(block.left) && allFinite(block.right) &&
                     allFinite(still.left) && allFinite(still.right);
            peak = std::max({peak, peakMagnitude(block.left), peakMagnitude(still.right)});
        }
        EXPECT_TRUE(finite);
        EXPECT_LT(peak, 1e4);
    }
}

}  // namespace
}  // namespace FilterTest
