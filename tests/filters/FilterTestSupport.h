// Shared pieces of the filter tests: a model and a bank per test, signal makers, and gain
// measurement through a filter.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/filters/FilterBank.h"
#include "model/SynthModel.h"

namespace FilterTest {

using Audio::Filter;
using Audio::FilterType;

// Every filter type, in bank order.
std::vector<FilterType> allTypes();
const char* typeName(FilterType type);

// Which of the four processing operations a block goes through.
enum class Operation { Process, CutoffMod, ResonanceMod, BothMod };
constexpr Operation kAllOperations[] = {Operation::Process, Operation::CutoffMod,
                                        Operation::ResonanceMod, Operation::BothMod};

struct Stereo {
    std::vector<double> left;
    std::vector<double> right;
    int size() const { return static_cast<int>(left.size()); }
};

// Deterministic white noise in [-amplitude, amplitude].
std::vector<double> noise(int count, unsigned seed, double amplitude = 1.0);
std::vector<double> sine(int count, double frequency, double sampleRate, double amplitude = 1.0);
Stereo stereoNoise(int count, unsigned seed, double amplitude = 1.0);

// One block through one operation. The modulated operations receive arrays holding the scalar
// value in every element.
void runConstant(Filter& filter, Operation op, Stereo& block, double cutoff, double resonance);
// One block through one operation with per-sample controls; the scalar taken by an operation
// that has one is element 0 of the array.
void runArrays(Filter& filter, Operation op, Stereo& block, const std::vector<double>& cutoff,
               const std::vector<double>& resonance);

// Gain of a steady sine through the filter (fresh state): RMS out / RMS in over the second half
// of `count` samples, both channels fed the same sine.
double sineGain(Filter& filter, double sampleRate, double frequency, double cutoff,
                double resonance, int count = 32768);
// Lowest frequency (bisection in log frequency between lowHz and highHz) at which the gain of a
// low-pass falls to `level`, or of a high-pass rises to it.
double crossingFrequency(Filter& filter, double sampleRate, double cutoff, double resonance,
                         double level, double lowHz, double highHz, bool rising);

bool allFinite(const std::vector<double>& samples);
double peakMagnitude(const std::vector<double>& samples);

// Fixture: one model shared by the tests of the binary (set to 44100 Hz before each test) and
// a fresh bank for each test.
class FilterFixture : public ::testing::Test {
protected:
    static SynthModel& model();
    void SetUp() override;
    static void setSampleRate(float rate) { model().setSampleRate(rate); }
    Filter& filter(FilterType type) { return bank->byType(type); }
    // A second bank of the same slot, for comparing against an untouched twin.
    Filter& twin(FilterType type) { return twinBank->byType(type); }

    std::unique_ptr<Audio::FilterBank> bank;
    std::unique_ptr<Audio::FilterBank> twinBank;
};

}  // namespace FilterTest
