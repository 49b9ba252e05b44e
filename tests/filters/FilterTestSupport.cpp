/*
 * Feeds test signals through a filter and measures what comes out. A test makes its samples with
 * the noise or sine functions and runs them in place through one of the four operations, or leaves
 * it all to sineGain, which returns a single ratio. crossingFrequency calls sineGain again and
 * again to search for a corner. The fixture's SetUp puts the shared model into a known state
 * before it builds two banks on it.
 */
#include "FilterTestSupport.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "model/Parameters.h"

namespace FilterTest {

std::vector<FilterType> allTypes() {
    std::vector<FilterType> types;
    types.reserve(Audio::kNumFilterTypes);
    // The cast relies on the enumerators being numbered from 0 to kNumFilterTypes - 1 without
    // gaps.
    for (int t = 0; t < Audio::kNumFilterTypes; ++t) {
        types.push_back(static_cast<FilterType>(t));
    }
    return types;
}

const char* typeName(FilterType type) {
    switch (type) {
    case FilterType::Off:
        return "Off";
    case FilterType::OnePoleLP:
        return "OnePoleLP";
    case FilterType::OnePoleHP:
        return "OnePoleHP";
    case FilterType::Chamberlin12dBLP:
        return "Chamberlin12dBLP";
    case FilterType::Chamberlin12dBHP:
        return "Chamberlin12dBHP";
    case FilterType::Chamberlin12dBBP:
        return "Chamberlin12dBBP";
    case FilterType::Chamberlin12dBPeak:
        return "Chamberlin12dBPeak";
    case FilterType::Chamberlin12dBNotch:
        return "Chamberlin12dBNotch";
    case FilterType::Moog24dBLP:
        return "Moog24dBLP";
    }
    // Reached only by a value that matches no enumerator, since each case returns.
    return "?";
}

// One seed repeats its sequence, so a shorter count gives the start of a longer one. The
// distribution's arithmetic is left to the standard library, so the exact samples may differ
// between toolchains.
std::vector<double> noise(int count, unsigned seed, double amplitude) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
    std::vector<double> samples(static_cast<std::size_t>(count));
    for (double& s : samples) {
        s = uniform(engine);
    }
    return samples;
}

std::vector<double> sine(int count, double frequency, double sampleRate, double amplitude) {
    std::vector<double> samples(static_cast<std::size_t>(count));
    const double step = 2.0 * std::numbers::pi * frequency / sampleRate;
    for (int i = 0; i < count; ++i) {
        // The phase is computed from i each time instead of being summed, so rounding errors don't
        // build up over long signals.
        samples[static_cast<std::size_t>(i)] = amplitude * std::sin(step * i);
    }
    return samples;
}

// The right channel's seed lies 1000 above the left's, so seeds exactly 1000 apart share a
// channel: the right of seed 1 is the left of seed 1001.
Stereo stereoNoise(int count, unsigned seed, double amplitude) {
    return {noise(count, seed, amplitude), noise(count, seed + 1000, amplitude)};
}

// Overwrites the block with the filter's output. A modulated control needs one element per sample,
// an unmodulated one at least element 0.
void runArrays(Filter& filter, Operation op, Stereo& block, const std::vector<double>& cutoff,
               const std::vector<double>& resonance) {
    const int n = block.size();
    double* l = block.left.data();
    double* r = block.right.data();
    switch (op) {
    case Operation::Process:
        filter.process(l, r, n, cutoff[0], resonance[0]);
        break;
    case Operation::CutoffMod:
        filter.processCutoffMod(l, r, n, cutoff.data(), resonance[0]);
        break;
    case Operation::ResonanceMod:
        filter.processResonanceMod(l, r, n, cutoff[0], resonance.data());
        break;
    case Operation::BothMod:
        filter.processBothMod(l, r, n, cutoff.data(), resonance.data());
        break;
    }
}

void runConstant(Filter& filter, Operation op, Stereo& block, double cutoff, double resonance) {
    const std::vector<double> c(block.left.size(), cutoff);
    const std::vector<double> q(block.left.size(), resonance);
    runArrays(filter, op, block, c, q);
}

namespace {

// `from` must lie below the size, or the mean is taken over no samples.
double rms(const std::vector<double>& samples, std::size_t from) {
    double sum = 0.0;
    for (std::size_t i = from; i < samples.size(); ++i) {
        sum += samples[i] * samples[i];
    }
    return std::sqrt(sum / static_cast<double>(samples.size() - from));
}

}  // namespace

double sineGain(Filter& filter, double sampleRate, double frequency, double cutoff,
                double resonance, int count) {
    const std::vector<double> input = sine(count, frequency, sampleRate);
    Stereo block{input, input};
    // Drops the memory of earlier calls, so successive measurements don't influence each other.
    filter.reset();
    // The filter's state carries over from piece to piece, so the sine passes as one unbroken
    // signal.
    for (int start = 0; start < count; start += Audio::kMaxBlock) {
        const int n = std::min(Audio::kMaxBlock, count - start);
        filter.process(block.left.data() + start, block.right.data() + start, n, cutoff, resonance);
    }
    // The first half gives the start-up transient time to die away. Both RMS values cover the same
    // samples, which keeps the effect of an incomplete last period small.
    const std::size_t half = input.size() / 2;
    return rms(block.left, half) / rms(input, half);
}

double crossingFrequency(Filter& filter, double sampleRate, double cutoff, double resonance,
                         double level, double lowHz, double highHz, bool rising) {
    // The range must be positive and contain the crossing; otherwise the search closes in on one
    // of its ends. Thirty halvings shrink 10..20000 Hz, 7.6 wide in natural log, to under 1e-8.
    double lo = std::log(lowHz);
    double hi = std::log(highHz);
    for (int iteration = 0; iteration < 30; ++iteration) {
        const double mid = 0.5 * (lo + hi);
        const double gain = sineGain(filter, sampleRate, std::exp(mid), cutoff, resonance);
        // A low-pass (rising false) still above the level has its corner higher up, so lo moves; a
        // high-pass above it has already passed the corner, so hi moves.
        if ((gain > level) != rising) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return std::exp(0.5 * (lo + hi));
}

bool allFinite(const std::vector<double>& samples) {
    return std::ranges::all_of(samples, [](double s) { return std::isfinite(s); });
}

double peakMagnitude(const std::vector<double>& samples) {
    double peak = 0.0;
    for (double s : samples) {
        // A NaN compares false and leaves the peak as it was, so allFinite is the check that
        // notices one.
        peak = std::max(peak, std::abs(s));
    }
    return peak;
}

SynthModel& FilterFixture::model() {
    // Built on the first call and kept until the program ends, so settings made by one test are
    // still there in the next.
    static const std::unique_ptr<SynthModel> shared = std::make_unique<SynthModel>();
    return *shared;
}

void FilterFixture::SetUp() {
    // Undoes what an earlier test may have left in the shared model, before the banks are
    // constructed from it.
    model().setSampleRate(kDefaultSampleRate);
    model().writeChoice(index(Param::Filter1Type), 0);
    model().writeChoice(index(Param::Filter2Type), 0);
    bank = std::make_unique<Audio::FilterBank>(model(), 0);
    twinBank = std::make_unique<Audio::FilterBank>(model(), 0);
}

}  // namespace FilterTest
