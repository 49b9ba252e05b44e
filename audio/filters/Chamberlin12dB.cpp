#include "audio/filters/Chamberlin12dB.h"

#include <algorithm>
#include <cmath>

#include "audio/filters/StereoPair.h"

namespace Audio {

namespace {

constexpr double kOctaves = 8.0;                         // cutoff 0..1 spans eight octaves
constexpr double kTwoPiThirty = 188.49555921538757;      // 2 pi * 30 Hz, radians per second
constexpr double kResonanceTop = static_cast<double>(0.99f);  // above it the damping is fixed
constexpr double kMinDamping = static_cast<double>(0.01f);    // damping at full resonance
constexpr double kClampMargin = static_cast<double>(0.01f);   // distance kept below 2 - q
constexpr double kTopCutoff = 15360.0;                   // Hz at cutoff 1: 30 * 2 * 2^8
constexpr double kNyquistOmega = 1.5707963267948966;     // pi / 2, radians per sample

}  // namespace

double Chamberlin12dB::omegaFor(double cutoff, double sampleRate) noexcept {
    const double omega = std::exp2(kOctaves * clampUnit(cutoff)) * kTwoPiThirty / sampleRate;
    // Below 15360 Hz the top cutoffs put omega past pi, where f = 2 sin(omega) would stop the
    // loop: there the cutoff stops at the Nyquist frequency (omega = pi/2, the largest f), so an
    // open filter stays open.
    return sampleRate < kTopCutoff && omega > kNyquistOmega ? kNyquistOmega : omega;
}

double Chamberlin12dB::dampingFor(double resonance) noexcept {
    const double r = clampUnit(resonance);
    return r > kResonanceTop ? kMinDamping : 1.0 - r;
}

double Chamberlin12dB::clampFrequency(double f, double q) noexcept {
    // The loop is stable for 0 <= f < 2 - q. A negative f (omega past pi, which omegaFor no
    // longer gives) would make it grow without bound, so it stops at 0.
    if (f >= 2.0 - q) {
        return 2.0 - q - kClampMargin;
    }
    return f > 0.0 ? f : 0.0;
}

Chamberlin12dB::Coefficients Chamberlin12dB::coefficients(double cutoff, double resonance,
                                                          double sampleRate) noexcept {
    const double omega = omegaFor(cutoff, sampleRate);
    const double q = dampingFor(resonance);
    return {omega, clampFrequency(2.0 * std::sin(omega), q), q};
}

void Chamberlin12dB::reset() noexcept {
    for (Channel& channel : channels) {
        channel.low = 0.0;
        channel.band = 0.0;
    }
}

namespace {

// The per-sample coefficients of the four operations, each built from a job and the sample rate.
using Coefficients = Chamberlin12dB::Coefficients;

struct ConstantSteps {
    static constexpr bool kPerSample = false;
    Coefficients k{};
    ConstantSteps() = default;
    ConstantSteps(const FilterJob& job, double fs) noexcept
        : k(Chamberlin12dB::coefficients(job.cutoff, job.resonance, fs)) {}
    Coefficients operator()(int) const noexcept { return k; }
};

struct CutoffModSteps {
    static constexpr bool kPerSample = true;
    const double* cutoff = nullptr;
    double q = 0.0;
    double fs = 0.0;
    CutoffModSteps() = default;
    CutoffModSteps(const FilterJob& job, double fs) noexcept
        : cutoff(job.cutoffs), q(Chamberlin12dB::dampingFor(job.resonance)), fs(fs) {}
    Coefficients operator()(int i) const noexcept {
        const double omega = Chamberlin12dB::omegaFor(cutoff[i], fs);
        return {omega, Chamberlin12dB::clampFrequency(2.0 * std::sin(omega), q), q};
    }
};

// omega is fixed for the block, so 2 sin(omega) is too; each sample clamps a fresh copy of it
// against its own q, so a clamp never carries over to the next sample.
struct ResonanceModSteps {
    static constexpr bool kPerSample = true;
    const double* resonance = nullptr;
    double omega = 0.0;
    double unclamped = 0.0;
    ResonanceModSteps() = default;
    ResonanceModSteps(const FilterJob& job, double fs) noexcept
        : resonance(job.resonances),
          omega(Chamberlin12dB::omegaFor(job.cutoff, fs)),
          unclamped(2.0 * std::sin(omega)) {}
    Coefficients operator()(int i) const noexcept {
        const double q = Chamberlin12dB::dampingFor(resonance[i]);
        return {omega, Chamberlin12dB::clampFrequency(unclamped, q), q};
    }
};

struct BothModSteps {
    static constexpr bool kPerSample = true;
    const double* cutoff = nullptr;
    const double* resonance = nullptr;
    double fs = 0.0;
    BothModSteps() = default;
    BothModSteps(const FilterJob& job, double fs) noexcept
        : cutoff(job.cutoffs), resonance(job.resonances), fs(fs) {}
    Coefficients operator()(int i) const noexcept {
        return Chamberlin12dB::coefficients(cutoff[i], resonance[i], fs);
    }
};

}  // namespace

// The recursion of several voices over one stretch of their blocks, both channels of a voice in
// one pair; each voice's loop is a serial chain, and the voices' chains overlap. Audio thread.
template <Chamberlin12dB::Node out, int maxLanes, typename Steps>
void Chamberlin12dB::runLanes(Chamberlin12dB* const* filters, const FilterJob* jobs,
                              const Steps* steps, int lanes, int begin, int end) noexcept {
    if (end <= begin) {
        return;
    }
    StereoPair low[maxLanes];
    StereoPair high[maxLanes];
    StereoPair band[maxLanes];
    for (int a = 0; a < lanes; ++a) {
        const Channel* ch = filters[a]->channels;
        low[a] = StereoPair{ch[0].low, ch[1].low};
        high[a] = StereoPair{ch[0].high, ch[1].high};
        band[a] = StereoPair{ch[0].band, ch[1].band};
    }
    walkSamples<maxLanes>(steps, lanes, begin, end, [&](int i, auto at) noexcept {
        for (int a = 0; a < lanes; ++a) {
            const Coefficients k = at(a);
            const StereoPair f = splat(k.f);
            const StereoPair x{jobs[a].left[i], jobs[a].right[i]};
            low[a] = low[a] + f * band[a];
            high[a] = x - low[a] - splat(k.q) * band[a] + kAntiDenormal;
            band[a] = band[a] + f * high[a];
            StereoPair y;
            if constexpr (out == Node::Low) {
                y = low[a];
            } else if constexpr (out == Node::High) {
                y = high[a];
            } else if constexpr (out == Node::Band) {
                y = band[a];
            } else if constexpr (out == Node::Peak) {
                y = low[a] - high[a];
            } else {
                y = low[a] + high[a];
            }
            jobs[a].left[i] = y[0];
            jobs[a].right[i] = y[1];
        }
    });
    for (int a = 0; a < lanes; ++a) {
        Chamberlin12dB& filter = *filters[a];
        for (int c = 0; c < 2; ++c) {
            filter.channels[c] = Channel{low[a][c], high[a][c], band[a][c]};
        }
        filter.coefs = steps[a](end - 1);
    }
}

// Audio thread.
template <Chamberlin12dB::Node out, typename Steps>
void Chamberlin12dB::runGroup(Chamberlin12dB* const* filters, const FilterJob* jobs, int lanes,
                              double sampleRate) noexcept {
    Steps steps[kMaxFilterLanes];
    for (int a = 0; a < lanes; ++a) {
        steps[a] = Steps(jobs[a], sampleRate);
    }
    overlapJobs(jobs, lanes, [&](auto maxLanes, int first, int num, int begin, int end) {
        runLanes<out, decltype(maxLanes)::value>(filters + first, jobs + first, steps + first,
                                                 num, begin, end);
    });
}

// Picks the recursion of the leaves' output node once per block. Audio thread.
template <typename Steps>
void Chamberlin12dB::dispatchGroup(Node node, Chamberlin12dB* const* filters,
                                   const FilterJob* jobs, int lanes, double sampleRate) noexcept {
    switch (node) {
    case Node::Low: runGroup<Node::Low, Steps>(filters, jobs, lanes, sampleRate); break;
    case Node::High: runGroup<Node::High, Steps>(filters, jobs, lanes, sampleRate); break;
    case Node::Band: runGroup<Node::Band, Steps>(filters, jobs, lanes, sampleRate); break;
    case Node::Peak: runGroup<Node::Peak, Steps>(filters, jobs, lanes, sampleRate); break;
    case Node::Notch: runGroup<Node::Notch, Steps>(filters, jobs, lanes, sampleRate); break;
    }
}

template <typename Steps>
void Chamberlin12dB::runOne(const FilterJob& job) noexcept {
    if (job.count <= 0) {
        return;
    }
    Chamberlin12dB* self = this;
    dispatchGroup<Steps>(node, &self, &job, 1, sampleRate());
}

void Chamberlin12dB::process(double* left, double* right, int count, double cutoff,
                             double resonance) noexcept {
    runOne<ConstantSteps>({left, right, count, nullptr, nullptr, cutoff, resonance});
}

void Chamberlin12dB::processCutoffMod(double* left, double* right, int count,
                                      const double* cutoff, double resonance) noexcept {
    runOne<CutoffModSteps>({left, right, count, cutoff, nullptr, 0.0, resonance});
}

void Chamberlin12dB::processResonanceMod(double* left, double* right, int count, double cutoff,
                                         const double* resonance) noexcept {
    runOne<ResonanceModSteps>({left, right, count, nullptr, resonance, cutoff, 0.0});
}

void Chamberlin12dB::processBothMod(double* left, double* right, int count, const double* cutoff,
                                    const double* resonance) noexcept {
    runOne<BothModSteps>({left, right, count, cutoff, resonance, 0.0, 0.0});
}

void Chamberlin12dB::processGroup(Filter* const* filters, const FilterJob* jobs,
                                  int num) noexcept {
    const double fs = sampleRate();
    splitGroup<Chamberlin12dB>(filters, jobs, num,
                               [fs, this](Chamberlin12dB* const* loops, const FilterJob* group,
                                          int lanes, FilterInputs inputs) {
        switch (inputs) {
        case FilterInputs::Constant:
            dispatchGroup<ConstantSteps>(node, loops, group, lanes, fs);
            break;
        case FilterInputs::CutoffMod:
            dispatchGroup<CutoffModSteps>(node, loops, group, lanes, fs);
            break;
        case FilterInputs::ResonanceMod:
            dispatchGroup<ResonanceModSteps>(node, loops, group, lanes, fs);
            break;
        case FilterInputs::BothMod:
            dispatchGroup<BothModSteps>(node, loops, group, lanes, fs);
            break;
        }
    });
}

}  // namespace Audio
