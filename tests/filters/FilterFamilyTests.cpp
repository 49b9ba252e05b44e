// Properties every filter type shares, run over all nine types.
#include <climits>
#include <cstring>
#include <limits>
#include <utility>

#include "FilterTestSupport.h"

namespace FilterTest {
namespace {

// Subject and reference are two objects of the same type from different banks, so they can be
// driven in different ways and compared without sharing memories.
class EveryFilterType : public FilterFixture, public testing::WithParamInterface<FilterType> {
protected:
    Filter& subject() { return filter(GetParam()); }
    Filter& reference() { return twin(GetParam()); }
};

// Cutoff and resonance arrays for an operation: random where it takes an array, the first
// random value repeated where it takes a scalar.
using Controls = std::pair<std::vector<double>, std::vector<double>>;

// Resonance uses the next seed, so the two arrays are not copies of each other. Adding 0.5 centres
// the noise on the middle of the control range. n must be at least 1, because the first element is
// read.
Controls controlsFor(Operation op, int n, unsigned seed) {
    std::vector<double> cutoff = noise(n, seed, 0.5);
    std::vector<double> resonance = noise(n, seed + 1, 0.5);
    for (double& v : cutoff) v += 0.5;
    for (double& v : resonance) v += 0.5;
    if (op == Operation::Process || op == Operation::ResonanceMod) {
        cutoff.assign(cutoff.size(), cutoff[0]);
    }
    if (op == Operation::Process || op == Operation::CutoffMod) {
        resonance.assign(resonance.size(), resonance[0]);
    }
    return {cutoff, resonance};
}

// The comparison is exact, so an operation may not smooth its controls or hold them over several
// samples: sample i has to use cutoff[i] and resonance[i] and nothing else.
TEST_P(EveryFilterType, EachOperationEqualsProcessCalledPerSample) {
    // Per-sample coefficients must be exactly those of a block with that sample's values.
    constexpr int n = 700;
    for (Operation op : kAllOperations) {
        SCOPED_TRACE(static_cast<int>(op));
        const auto [cutoff, resonance] = controlsFor(op, n, 10u + static_cast<unsigned>(op));
        const Stereo input = stereoNoise(n, 20);
        // Both objects are reset for each operation, so a mismatch in one does not carry over into
        // the next.
        subject().reset();
        reference().reset();
        Stereo block = input;
        runArrays(subject(), op, block, cutoff, resonance);
        Stereo expected = input;
        for (std::size_t i = 0; i < input.left.size(); ++i) {
            // Filters one sample in place; the memories of the reference carry the signal from
            // call to call.
            reference().process(&expected.left[i], &expected.right[i], 1, cutoff[i], resonance[i]);
        }
        EXPECT_EQ(block.left, expected.left);
        EXPECT_EQ(block.right, expected.right);
    }
}

TEST_P(EveryFilterType, CountOfZeroOrLessChangesNothing) {
    const Stereo warm = stereoNoise(100, 30);
    Stereo a = warm;
    Stereo b = warm;
    // Warming up fills the memories first. With cleared memories, a call that wrongly reset them
    // would go unnoticed.
    runConstant(subject(), Operation::Process, a, 0.5, 0.5);
    runConstant(reference(), Operation::Process, b, 0.5, 0.5);

    const std::vector<double> controls(8, 0.5);
    // INT_MIN is the hard case: it cannot be negated in an int, and converted to an unsigned size
    // it becomes a huge count.
    for (int count : {0, -1, INT_MIN}) {
        Stereo sentinel = stereoNoise(8, 31);
        const Stereo before = sentinel;
        double* l = sentinel.left.data();
        double* r = sentinel.right.data();
        subject().process(l, r, count, 0.5, 0.5);
        subject().processCutoffMod(l, r, count, controls.data(), 0.5);
        subject().processResonanceMod(l, r, count, 0.5, controls.data());
        subject().processBothMod(l, r, count, controls.data(), controls.data());
        EXPECT_EQ(sentinel.left, before.left) << count;
        EXPECT_EQ(sentinel.right, before.right) << count;
    }
    // The memories are untouched: both objects continue alike.
    Stereo next = stereoNoise(100, 32);
    Stereo twinNext = next;
    runConstant(subject(), Operation::Process, next, 0.5, 0.5);
    runConstant(reference(), Operation::Process, twinNext, 0.5, 0.5);
    EXPECT_EQ(next.left, twinNext.left);
    EXPECT_EQ(next.right, twinNext.right);
}

// The second object gets left and right exchanged with the same controls, so its outputs must be
// exchanged too. Leakage from one channel to the other, or a coefficient that differs between
// them, would break the exact match.
TEST_P(EveryFilterType, ChannelsDoNotInteract) {
    const Stereo input = stereoNoise(1000, 40);
    const Stereo swapped{input.right, input.left};
    for (Operation op : kAllOperations) {
        SCOPED_TRACE(static_cast<int>(op));
        const auto [cutoff, resonance] = controlsFor(op, 1000, 41);
        subject().reset();
        reference().reset();
        Stereo a = input;
        Stereo b = swapped;
        runArrays(subject(), op, a, cutoff, resonance);
        runArrays(reference(), op, b, cutoff, resonance);
        EXPECT_EQ(a.left, b.right);
        EXPECT_EQ(a.right, b.left);
    }
}

TEST_P(EveryFilterType, ResetEqualsAFreshObject) {
    // The loud block, at amplitude 3, leaves large memories behind, so anything reset misses has a
    // clear effect on the next run.
    Stereo dirty = stereoNoise(500, 50, 3.0);
    runConstant(subject(), Operation::BothMod, dirty, 0.7, 0.9);
    subject().reset();
    const Stereo input = stereoNoise(500, 51);
    Stereo afterReset = input;
    Stereo fresh = input;
    runConstant(subject(), Operation::Process, afterReset, 0.45, 0.6);
    // The reference has not been used before in this test, so it stands for a newly made object.
    runConstant(reference(), Operation::Process, fresh, 0.45, 0.6);
    EXPECT_EQ(afterReset.left, fresh.left);
    EXPECT_EQ(afterReset.right, fresh.right);
}

TEST_P(EveryFilterType, ExtremeControlsGiveFiniteOutput) {
    // The caller clamps to [0, 1]; anything else must still not reach the audio as NaN or inf.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // All 64 pairs of these eight values are tried, each held for 16 samples, which makes 1024
    // samples. Cutoff is the outer loop, so index 16 is the pair NaN and inf, and index 128 is inf
    // and NaN.
    const std::vector<double> wild = {nan, inf, -inf, 1e300, -1e300, 2.0, -1.0, 0.5};
    std::vector<double> cutoff;
    std::vector<double> resonance;
    for (double c : wild) {
        for (double r : wild) {
            for (int repeat = 0; repeat < 16; ++repeat) {
                cutoff.push_back(c);
                resonance.push_back(r);
            }
        }
    }
    const int n = static_cast<int>(cutoff.size());
    for (Operation op : kAllOperations) {
        SCOPED_TRACE(static_cast<int>(op));
        subject().reset();
        Stereo block = stereoNoise(n, 60);
        runArrays(subject(), op, block, cutoff, resonance);
        // Steps of 16 visit each pair once, this time as scalar controls. There is no reset in
        // between, so a NaN or infinity that got into the memories could also spoil the pairs that
        // follow.
        for (std::size_t i = 0; i < cutoff.size(); i += 16) {
            Stereo one = stereoNoise(16, 61);
            subject().process(one.left.data(), one.right.data(), 16, cutoff[i], resonance[i]);
            EXPECT_TRUE(allFinite(one.left) && allFinite(one.right)) << cutoff[i] << resonance[i];
        }
        EXPECT_TRUE(allFinite(block.left));
        EXPECT_TRUE(allFinite(block.right));
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, EveryFilterType, testing::ValuesIn(allTypes()),
                         [](const testing::TestParamInfo<FilterType>& info) {
                             // GoogleTest builds the test names from this string, so typeName has
                             // to give every type a distinct name made of letters, digits and
                             // underscores.
                             return std::string(typeName(info.param));
                         });

class OpenLowPass : public FilterFixture {};

// A fully open resonant low-pass passes a low sine at every rate: below 15360 Hz the top
// cutoffs once froze the state-variable loop (f = 0) and the ladder (k = -1) to silence.
TEST_F(OpenLowPass, PassesSoundAtEveryRate) {
    for (FilterType type : {FilterType::Chamberlin12dBLP, FilterType::Moog24dBLP}) {
        // 15360 Hz is the border case: the top cutoff puts omega at exactly pi, where 2 sin(omega)
        // is practically 0. The two rates before it lie past that point.
        for (float rate : {8000.0f, 11025.0f, 15360.0f, 16000.0f, 22050.0f, 44100.0f}) {
            setSampleRate(rate);
            for (Operation op : kAllOperations) {
                for (double resonance : {0.0, 1.0}) {
                    SCOPED_TRACE(testing::Message() << typeName(type) << ", " << rate << " Hz, op "
                                                    << static_cast<int>(op) << ", r " << resonance);
                    const std::vector<double> input = sine(4096, 100.0, rate);
                    Stereo block{input, input};
                    // The object is reused for every operation and resonance, so the reset keeps
                    // one run's ringing out of the next.
                    filter(type).reset();
                    runConstant(filter(type), op, block, 1.0, resonance);
                    // Only the second half is measured, after the start-up transient has had 2048
                    // samples to fade; at 44100 Hz that half still holds more than four periods of
                    // the 100 Hz sine.
                    const auto tail = [](const std::vector<double>& v) {
                        return peakMagnitude({v.begin() + 2048, v.end()});
                    };
                    // The lower bound catches a filter that has gone silent and the upper one a
                    // filter that rings or runs away. The bounds are wide because resonance and
                    // sample rate change the gain at 100 Hz.
                    EXPECT_GT(tail(block.left), 0.5 * tail(input));
                    EXPECT_LT(tail(block.left), 2.5 * tail(input));
                }
            }
        }
    }
}

class OffFilter : public FilterFixture {};

TEST_F(OffFilter, LeavesBuffersBitIdentical) {
    Stereo block = stereoNoise(64, 70);
    // These values reveal arithmetic that ordinary samples would hide: adding 0.0 turns -0.0 into
    // +0.0, and flushing denormals would clear the smallest one. NaN also rules out a comparison
    // with ==, as it never equals itself, so the bytes are compared instead.
    block.left[3] = -0.0;
    block.left[4] = std::numeric_limits<double>::quiet_NaN();
    block.right[5] = std::numeric_limits<double>::infinity();
    block.right[6] = std::numeric_limits<double>::denorm_min();
    const Stereo before = block;
    // The same buffers pass through every operation without being refilled, so a change made by
    // one would still be there in the later checks.
    for (Operation op : kAllOperations) {
        const auto [cutoff, resonance] = controlsFor(op, 64, 71);
        runArrays(filter(FilterType::Off), op, block, cutoff, resonance);
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the samples' bits must match
        EXPECT_EQ(std::memcmp(block.left.data(), before.left.data(), 64 * sizeof(double)), 0);
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the samples' bits must match
        EXPECT_EQ(std::memcmp(block.right.data(), before.right.data(), 64 * sizeof(double)), 0);
    }
}

}  // namespace
}  // namespace FilterTest
