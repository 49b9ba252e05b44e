// Mip levels of one slot under both build methods, and their interpolation companions.
#include "wavetable/MipLevels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "wavetable/Fft.h"

namespace {

using namespace Wavetable;

constexpr double kTwoPi = 6.283185307179586;
// Loops over built levels start here: level 0 is the input and is kept apart from SlotMips.
constexpr int kFirstMip = 1;
// NaN equals nothing, itself included, so an unwritten output fails both the exact and the
// tolerance checks.
constexpr float kUnwritten = std::numeric_limits<float>::quiet_NaN();

enum class Method { Averaged, Spectral };
void PrintTo(Method m, std::ostream* os) {
    *os << (m == Method::Spectral ? "spectral" : "averaged");
}

// One slot's level 0, its levels, the spectrum buffers and the thirteen transforms.
class Slot {
public:
    // Makes one transform per level, level 0 included. The set holds plain pointers while owned_
    // keeps the objects, whose addresses stay put when that vector grows.
    Slot() {
        for (int level = 0; level < kNumLevels; ++level) {
            owned_.push_back(std::make_unique<Fft>(levelSize(level)));
            ffts.byLevel[level] = owned_.back().get();
        }
        // Poison the outputs so that anything left unwritten shows.
        for (float* a : {mips->samples, mips->delta}) {
            std::fill(a, a + kMipSamples, kUnwritten);
        }
        // Treats the records, four floats each, as one flat run.
        std::fill_n(&mips->cubicRecords[0][0], 4 * kMipSamples, kUnwritten);
    }

    // Takes a plain function pointer, so a lambda passed here cannot capture. A wave that needs
    // outside data must reach it through something static.
    void fill(double (*wave)(int n)) {
        for (int n = 0; n < kLevel0Size; ++n) level0[n] = static_cast<float>(wave(n));
    }
    // Companions come last because they are computed from the finished samples. Averaging uses
    // neither the spectra nor the transforms.
    void build(Method method) {
        if (method == Method::Spectral) {
            buildSpectral(level0.data(), *mips, *spectra, ffts);
        } else {
            buildAveraged(level0.data(), *mips);
        }
        computeCompanions(*mips);
    }
    const float* level(int l) const { return mips->samples + mipOffset(l); }

    // Starts as zeros, so a slot that is never filled is silence.
    std::vector<float> level0 = std::vector<float>(kLevel0Size);
    std::unique_ptr<SlotMips> mips = std::make_unique<SlotMips>();
    std::unique_ptr<SpectrumBuffers> spectra = std::make_unique<SpectrumBuffers>();  // zeroed
    FftSet ffts{};

private:
    // Keeps the transforms alive that ffts points to. Replacing a pointer in ffts neither frees
    // nor leaks one.
    std::vector<std::unique_ptr<Fft>> owned_;
};

std::string methodName(const ::testing::TestParamInfo<Method>& info) {
    return info.param == Method::Spectral ? "Spectral" : "Averaged";
}

class BothMethods : public ::testing::TestWithParam<Method> {};

// The input is left at its initial zeros while the outputs start as NaN, so the zeros found here
// must have been written by the build.
TEST_P(BothMethods, SilenceStaysZeroEverywhere) {
    Slot slot;
    slot.build(GetParam());
    for (const float* a : {slot.mips->samples, slot.mips->delta}) {
        for (int i = 0; i < kMipSamples; ++i) ASSERT_EQ(a[i], 0.0f) << "index " << i;
    }
    for (int i = 0; i < 4 * kMipSamples; ++i) {
        ASSERT_EQ((&slot.mips->cubicRecords[0][0])[i], 0.0f) << "record float " << i;
    }
}

TEST_P(BothMethods, ConstantCycleStaysExactlyConstant) {
    for (float c : {0.3f, -0.7f, 1.0f, 1e-3f}) {
        // A new slot for each value brings back the NaN fill, so results of the previous constant
        // cannot hide a missing write.
        Slot slot;
        std::fill(slot.level0.begin(), slot.level0.end(), c);
        slot.build(GetParam());
        for (int i = 0; i < kMipSamples; ++i) {
            ASSERT_EQ(slot.mips->samples[i], c) << "index " << i;
            ASSERT_EQ(slot.mips->delta[i], 0.0f) << "index " << i;
            // A record holds the cubic, square and linear coefficients, then the sample. A flat
            // cycle has no slope or curvature, so only the last is nonzero.
            const float* r = slot.mips->cubicRecords[i];
            ASSERT_EQ(r[0], 0.0f) << "index " << i;
            ASSERT_EQ(r[1], 0.0f) << "index " << i;
            ASSERT_EQ(r[2], 0.0f) << "index " << i;
            ASSERT_EQ(r[3], c) << "index " << i;
        }
    }
}

TEST_P(BothMethods, BuildingAllocatesNothing) {
    Slot slot;
    slot.fill([](int n) { return n / 16384.0 - 1.0; });
    // The slot has made its buffers and transforms by now, so the count covers only the build and
    // its companions.
    const std::size_t before = AllocationCounter::count();
    slot.build(GetParam());
    EXPECT_EQ(AllocationCounter::count(), before);
}

INSTANTIATE_TEST_SUITE_P(Methods, BothMethods,
                         ::testing::Values(Method::Averaged, Method::Spectral), methodName);

TEST(AveragedLevels, SquareHoldsExactlyMinusAndPlusOne) {
    Slot slot;
    // The step falls on a block boundary at each level, so no block mixes the two values and the
    // means are exact.
    slot.fill([](int n) { return n < kLevel0Size / 2 ? -1.0 : 1.0; });
    slot.build(Method::Averaged);
    for (int l = kFirstMip; l < kNumLevels; ++l) {
        const int size = levelSize(l);
        for (int j = 0; j < size; ++j) {
            ASSERT_EQ(slot.level(l)[j], j < size / 2 ? -1.0f : 1.0f) << "level " << l << " j " << j;
        }
    }
}

// A ramp makes every sample the exact mean of its own block of level 0, so a wrong offset or
// stride shows as a wrong value.
TEST(AveragedLevels, EachSampleIsTheMeanOfItsLevel0Block) {
    Slot slot;
    slot.fill([](int n) { return n / double(kLevel0Size) - 0.5; });
    slot.build(Method::Averaged);
    for (int l = kFirstMip; l < kNumLevels; ++l) {
        const int block = kLevel0Size / levelSize(l);
        for (int j = 0; j < levelSize(l); ++j) {
            // The mean of a ramp over a block is its midpoint. With blocks of four, sample 2
            // covers inputs 8..11, whose mean index is 4 * 2 + 1.5 = 9.5.
            const double mean = (block * j + (block - 1) / 2.0) / kLevel0Size - 0.5;
            ASSERT_EQ(slot.level(l)[j], static_cast<float>(mean)) << "level " << l << " j " << j;
        }
    }
}

// The four-sample mean is formed in double and rounded once; float sums would lose the small
// terms and give exactly 0.25.
TEST(AveragedLevels, FourSampleMeanIsRoundedOnce) {
    Slot slot;
    // Half the float spacing just above 1, so in float 1 + tiny rounds back to 1 and each of the
    // three terms would vanish. In double the sum keeps them, and the mean lies 1.5 float steps
    // above 0.25.
    const float tiny = std::ldexp(1.0f, -24);
    slot.level0[0] = 1.0f;
    slot.level0[1] = slot.level0[2] = slot.level0[3] = tiny;
    slot.build(Method::Averaged);
    EXPECT_EQ(slot.level(1)[0], static_cast<float>(0.25 * (1.0 + 3.0 * tiny)));
    // Guards the test itself: if the expected value also rounded to 0.25, the check above could
    // not tell the two ways of summing apart.
    EXPECT_NE(slot.level(1)[0], 0.25f);
}

TEST(AveragedLevels, NyquistTermCancels) {
    Slot slot;
    // Alternates 0.75 and -0.25. Any block of even length holds as many of each, so its mean is
    // exactly 0.25.
    slot.fill([](int n) { return 0.25 + (n % 2 == 0 ? 0.5 : -0.5); });
    slot.build(Method::Averaged);
    for (int i = 0; i < kMipSamples; ++i) ASSERT_EQ(slot.mips->samples[i], 0.25f) << i;
}

TEST(SpectralLevels, SineKeepsItsAmplitudeUntilTheFourSampleLevel) {
    Slot slot;
    slot.fill([](int n) { return std::sin(n * (kTwoPi / kLevel0Size)); });
    slot.build(Method::Spectral);
    // A level keeps harmonics below a quarter of its size. With four samples that limit is 1, so
    // even the fundamental is dropped and the level must be silent, as the last loop checks.
    constexpr int kLastLevel = kNumLevels - 1;
    for (int l = kFirstMip; l < kLastLevel; ++l) {
        for (int j = 0; j < levelSize(l); ++j) {
            ASSERT_NEAR(slot.level(l)[j], std::sin(kTwoPi * j / levelSize(l)), 1e-5)
                << "level " << l << " j " << j;
        }
    }
    for (int j = 0; j < levelSize(kLastLevel); ++j) {
        EXPECT_NEAR(slot.level(kLastLevel)[j], 0.0, 1e-6);
    }
}

// Harmonics at N_L/4 - 1 and N_L/4 for every level: level L must hold exactly those below N_L/4,
// with their amplitude and phase.
constexpr double kHarmonicAmplitude = 0.04;
// A different phase for each harmonic spreads it over cosine and sine entries, so a mix-up of the
// two or a wrong sign shows.
double harmonicPhase(int h) { return 0.7 * h; }
// Gathers the highest harmonic each level keeps and the lowest it drops: 3 and 4 for a level of 16
// samples. Small levels also yield 0 and 1; 0 is left out, and 1 is in the list from the start.
std::vector<int> edgeHarmonics() {
    std::vector<int> h = {1};
    for (int l = kFirstMip; l < kNumLevels; ++l) {
        for (int k : {levelSize(l) / 4 - 1, levelSize(l) / 4}) {
            if (k > 1 && std::find(h.begin(), h.end(), k) == h.end()) h.push_back(k);
        }
    }
    return h;
}

TEST(SpectralLevels, EachLevelKeepsOnlyHarmonicsBelowAQuarterOfItsSize) {
    // Static so that the lambda below can use it without a capture, as fill requires.
    static const std::vector<int> harmonics = edgeHarmonics();
    Slot slot;
    slot.fill([](int n) {
        double x = 0.0;
        for (int h : harmonics) {
            x += kHarmonicAmplitude * std::cos(kTwoPi * h * n / kLevel0Size + harmonicPhase(h));
        }
        return x;
    });
    slot.build(Method::Spectral);
    for (int l = kFirstMip; l < kNumLevels; ++l) {
        const int size = levelSize(l);
        for (int j = 0; j < size; ++j) {
            double expected = 0.0;
            for (int h : harmonics) {
                // Strictly below: a level of 16 samples keeps harmonic 3 and must show nothing of
                // harmonic 4.
                if (h < size / 4) {
                    expected +=
                        kHarmonicAmplitude * std::cos(kTwoPi * h * j / size + harmonicPhase(h));
                }
            }
            ASSERT_NEAR(slot.level(l)[j], expected, 2e-5) << "level " << l << " j " << j;
        }
        // The parts of each spectrum that a level cannot hold are never written.
        const float* spectrum = slot.spectra->at(l);
        // For 16 samples this covers cosines 4..7 and sines at 12..15. Entry 8, the Nyquist term,
        // is passed over because it does get written. The zeros are those the buffers were created
        // with.
        for (int k = size / 4; k < size / 2; ++k) {
            ASSERT_EQ(spectrum[k], 0.0f) << "level " << l << " entry " << k;
            ASSERT_EQ(spectrum[size / 2 + k], 0.0f) << "level " << l << " entry " << size / 2 + k;
        }
    }
}

// Same input as the averaging test, opposite result: here the alternating part keeps its full
// amplitude of 0.5 around 0.25 at each level instead of cancelling.
TEST(SpectralLevels, NyquistTermTravelsDownToEveryLevel) {
    Slot slot;
    slot.fill([](int n) { return 0.25 + (n % 2 == 0 ? 0.5 : -0.5); });
    slot.build(Method::Spectral);
    for (int l = kFirstMip; l < kNumLevels; ++l) {
        for (int j = 0; j < levelSize(l); ++j) {
            ASSERT_EQ(slot.level(l)[j], j % 2 == 0 ? 0.75f : -0.25f) << "level " << l << " j " << j;
        }
    }
}

TEST(SpectralLevels, IncompleteTransformSetBuildsByAveraging) {
    // Its size must differ from that of each level tried below, or the set would be complete and
    // the spectral build would run.
    Fft wrongSize(64);
    for (int broken : {0, 7, kNumLevels - 1}) {
        // A missing transform and one of the wrong size must both lead to averaging.
        for (Fft* replacement : {static_cast<Fft*>(nullptr), &wrongSize}) {
            Slot spectral, averaged;
            spectral.fill([](int n) { return n / 16384.0 - 1.0; });
            averaged.level0 = spectral.level0;
            // The slot still owns the transform replaced here, and wrongSize outlives both slots.
            spectral.ffts.byLevel[broken] = replacement;
            spectral.build(Method::Spectral);
            averaged.build(Method::Averaged);
            for (int i = 0; i < kMipSamples; ++i) {
                // Exact equality over all levels: one unusable transform switches the whole slot
                // to averaging, not just the level it belongs to.
                ASSERT_EQ(spectral.mips->samples[i], averaged.mips->samples[i])
                    << "level " << broken << " index " << i;
            }
        }
    }
}

// Companions of levels filled directly with noise.
class Companions : public ::testing::Test {
protected:
    // Writes the samples directly, without a build, so the companions are tested alone.
    // Neighbouring levels hold unrelated noise, so an index that strays into the next level gives
    // a wrong value.
    void SetUp() override {
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        for (float& v : mips->samples) v = dist(rng);
        computeCompanions(*mips);
    }
    std::unique_ptr<SlotMips> mips = std::make_unique<SlotMips>();
};

TEST_F(Companions, DifferencesWrapAtTheEndOfEachLevel) {
    for (int l = kFirstMip; l < kNumLevels; ++l) {
        const int size = levelSize(l);
        const float* s = mips->samples + mipOffset(l);
        const float* d = mips->delta + mipOffset(l);
        for (int j = 0; j < size; ++j) {
            // A level is one cycle, so its last sample is followed by its own first. The
            // difference is taken in double and rounded once, which allows an exact comparison.
            const double next = j + 1 < size ? s[j + 1] : s[0];
            ASSERT_EQ(d[j], static_cast<float>(next - s[j])) << "level " << l << " j " << j;
        }
    }
}

// s[j] + ((c3 t + c2) t + c1) t reaches s[j+1] at t = 1, with the tangents (s[j+1] - s[j-1]) / 2
// at t = 0 and (s[j+2] - s[j]) / 2 at t = 1, indices modulo the level size.
TEST_F(Companions, CatmullRomRunsFromEachSampleToTheNext) {
    for (int l = kFirstMip; l < kNumLevels; ++l) {
        const int size = levelSize(l);
        const int o = mipOffset(l);
        const float* s = mips->samples + o;
        // Adding size first keeps j - 1 valid at the start: with four samples, -1 becomes 3. At
        // the end, j + 2 = 5 becomes 1.
        auto at = [&](int j) { return double(s[(j + size) % size]); };
        for (int j = 0; j < size; ++j) {
            const float* r = mips->cubicRecords[o + j];
            const double c3 = r[0], c2 = r[1], c1 = r[2];
            // At t = 1 the powers of t are all 1, so the cubic is the plain sum of its
            // coefficients and the sample.
            ASSERT_NEAR(s[j] + c1 + c2 + c3, at(j + 1), 1e-5) << "level " << l << " j " << j;
            ASSERT_NEAR(c1, 0.5 * (at(j + 1) - at(j - 1)), 1e-6) << "level " << l << " j " << j;
            // The slope of the cubic, 3 c3 t^2 + 2 c2 t + c1, taken at t = 1. It equals the
            // starting slope of the next record, so neighbouring pieces join without a kink.
            ASSERT_NEAR(3 * c3 + 2 * c2 + c1, 0.5 * (at(j + 2) - at(j)), 1e-5)
                << "level " << l << " j " << j;
        }
    }
}

// Each record ends with the sample it starts from.
TEST_F(Companions, CubicRecordsEndWithTheirSample) {
    for (int l = kFirstMip; l < kNumLevels; ++l) {
        const int o = mipOffset(l);
        for (int j = 0; j < levelSize(l); ++j) {
            // Compared exactly, as the sample is stored and not computed. One record thus suffices
            // to evaluate the curve.
            ASSERT_EQ(mips->cubicRecords[o + j][3], mips->samples[o + j])
                << "level " << l << " j " << j;
        }
    }
}

}  // namespace
