// The loudness meter on signals whose figures are known: a sine's loudness and true peak, the
// DC of an offset, the mono-sum loss of identical, unrelated and opposite channels.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "host/core/HostError.h"
#include "host/io/Loudness.h"

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

struct Pair {
    std::vector<float> left;
    std::vector<float> right;
};

Host::LoudnessFigures measure(const Pair& pair) {
    Host::LoudnessMeter meter(2, kRate);
    const float* channels[] = {pair.left.data(), pair.right.data()};
    // In uneven blocks, as a render hands them over.
    std::size_t at = 0;
    for (int block = 1; at < pair.left.size(); block = block * 3 % 4093 + 1) {
        const std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(block), pair.left.size() - at);
        const float* part[] = {channels[0] + at, channels[1] + at};
        meter.add(part, static_cast<int>(n));
        at += n;
    }
    return meter.finish();
}

// Four seconds of a 997 Hz sine of the given peak in each channel, right channel times `sign`.
Pair sine(double peak, double sign, double offset = 0.0) {
    Pair pair;
    for (int i = 0; i < 4 * kRate; ++i) {
        const double x = peak * std::sin(2.0 * kPi * 997.0 * i / kRate);
        pair.left.push_back(static_cast<float>(x + offset));
        pair.right.push_back(static_cast<float>(sign * x + offset));
    }
    return pair;
}

}  // namespace

TEST(Loudness, SineAtMinusTwentyIsMinusTwentyLufs) {
    // A 997 Hz sine at -20 dBFS in both channels reads -20 LUFS (BS.1770's reference).
    const Host::LoudnessFigures f = measure(sine(0.1, 1.0));
    EXPECT_NEAR(f.integratedLufs, -20.0, 0.1);
    EXPECT_NEAR(f.truePeakDb, -20.0, 0.1);
    ASSERT_EQ(f.channels.size(), 2u);
    EXPECT_NEAR(f.channels[1].truePeakDb, -20.0, 0.1);
    EXPECT_NEAR(f.channels[0].dc, 0.0, 1e-4);
    EXPECT_NEAR(f.rangeLu, 0.0, 0.1);  // steady
    EXPECT_NEAR(f.monoLossDb, 0.0, 0.01);
    EXPECT_NEAR(f.correlation, 1.0, 1e-6);
    EXPECT_TRUE(std::isinf(f.sideToMidDb));
    EXPECT_NEAR(f.seconds, 4.0, 1e-9);
}

TEST(Loudness, StereoFiguresTellIdenticalUnrelatedAndOppositeChannels) {
    // Opposite channels vanish in a mono sum.
    const Host::LoudnessFigures opposite = measure(sine(0.1, -1.0));
    EXPECT_NEAR(opposite.integratedLufs, -20.0, 0.1);
    EXPECT_GT(opposite.monoLossDb, 60.0);
    EXPECT_NEAR(opposite.correlation, -1.0, 1e-6);

    // Unrelated noise in the two channels loses 3 dB.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    Pair unrelated;
    for (int i = 0; i < 4 * kRate; ++i) {
        unrelated.left.push_back(noise(random));
        unrelated.right.push_back(noise(random));
    }
    const Host::LoudnessFigures wide = measure(unrelated);
    EXPECT_NEAR(wide.monoLossDb, 3.0, 0.1);
    EXPECT_NEAR(wide.sideToMidDb, 0.0, 0.1);
    EXPECT_NEAR(wide.correlation, 0.0, 0.02);
}

TEST(Loudness, DcIsTheMeanOfEachChannel) {
    const Host::LoudnessFigures f = measure(sine(0.1, 1.0, 0.01));
    EXPECT_NEAR(f.channels[0].dc, 0.01, 1e-4);
    EXPECT_NEAR(f.channels[1].dc, 0.01, 1e-4);
}

TEST(Loudness, SilenceAndBadShapes) {
    Pair silent;
    silent.left.assign(kRate, 0.0f);
    silent.right.assign(kRate, 0.0f);
    const Host::LoudnessFigures f = measure(silent);
    EXPECT_TRUE(std::isinf(f.integratedLufs) && f.integratedLufs < 0.0);
    EXPECT_EQ(f.monoLossDb, 0.0);
    EXPECT_NE(Host::formatLoudness(f).find("integrated loudness   -inf LUFS"), std::string::npos);
    EXPECT_THROW(Host::LoudnessMeter(0, kRate), Host::HostError);
    EXPECT_THROW(Host::LoudnessMeter(2, 10), Host::HostError);
}
