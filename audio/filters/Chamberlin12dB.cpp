#include "audio/filters/Chamberlin12dB.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "audio/Simd.h"
#include "audio/VecMath.h"
#include "audio/filters/FilterLanes.h"

namespace Audio {

namespace {

constexpr double kOctaves = 8.0;                              // cutoff 0..1 spans eight octaves
constexpr double kTwoPiThirty = 188.49555921538757;           // 2 pi * 30 Hz, radians per second
constexpr double kResonanceTop = static_cast<double>(0.99f);  // above it the damping is fixed
constexpr double kMinDamping = static_cast<double>(0.01f);    // damping at full resonance
constexpr double kClampMargin = static_cast<double>(0.01f);   // distance kept below 2 - q
constexpr double kTopCutoff = 15360.0;                        // Hz at cutoff 1: 30 * 2 * 2^8
constexpr double kNyquistOmega = 1.5707963267948966;          // pi / 2, radians per sample

}  // namespace

double Chamberlin12dB::omegaFor(double cutoff, double sampleRate) noexcept {
    return omegaFromPower(Math::exp2(kOctaves * clampUnit(cutoff)), sampleRate);
}

double Chamberlin12dB::omegaFromPower(double power, double sampleRate) noexcept {
    const double omega = power * kTwoPiThirty / sampleRate;
    // Up to 15360 Hz the top cutoffs put omega at or past pi, where f = 2 sin(omega) stops the
    // loop: there the cutoff stops at the Nyquist frequency (omega = pi/2, the largest f), so an
    // open filter stays open.
    return sampleRate <= kTopCutoff && omega > kNyquistOmega ? kNyquistOmega : omega;
}

// Damping falls as resonance rises: 0 gives q = 1 and 0.5 gives q = 0.5. The floor keeps q above 0
// at full resonance, where the loop would otherwise have no damping at all.
double Chamberlin12dB::dampingFor(double resonance) noexcept {
    const double r = clampUnit(resonance);
    return r > kResonanceTop ? kMinDamping : 1.0 - r;
}

double Chamberlin12dB::clampFrequency(double f, double q) noexcept {
    // The loop is stable for 0 <= f < 2 - q. A negative f (omega past pi, which omegaFor no
    // longer gives) would make it grow without bound, so it stops at 0.
    if (f >= 2.0 - q) {
        // With q = 1 the limit is 1, so f = 1.69 becomes 0.99; with q = 0.01 the limit is 1.99 and
        // the same f passes. Values inside the margin but below the limit, such as 0.995 for q =
        // 1, are kept as they are.
        return 2.0 - q - kClampMargin;
    }
    // A NaN f fails both comparisons and also ends up as 0.
    return f > 0.0 ? f : 0.0;
}

Chamberlin12dB::Coefficients Chamberlin12dB::coefficients(double cutoff, double resonance,
                                                          double sampleRate) noexcept {
    const double omega = omegaFor(cutoff, sampleRate);
    const double q = dampingFor(resonance);
    return {omega, clampFrequency(2.0 * Math::sin(omega), q), q};
}

// Clears the two values that the recursion carries from sample to sample. The high value can stay,
// since runLanes recomputes it from the input, low and band before using it.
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
    explicit ConstantSteps(const Coefficients& c) noexcept : k(c) {}
    Coefficients operator()(int) const noexcept { return k; }
};

// Coefficients of samples from..to-1 side by side: the powers of two and the sines of the
// cutoffs as arrays, then the damping and the clamp per sample (steps.dampingAt(i)); a stretch
// of one cutoff takes one power and one sine.
template <typename Steps>
void fillByCutoff(const Steps& steps, const double* cutoff, int from, int to,
                  Coefficients* out) noexcept {
    const int n = to - from;
    double omega[Filter::kCoefficientStretch];
    double sine[Filter::kCoefficientStretch];
    if (Filter::constantOverStretch(cutoff, from, to)) {
        omega[0] = Chamberlin12dB::omegaFor(cutoff[from], steps.fs);
        sine[0] = Math::sin(omega[0]);
        for (int i = 0; i < n; ++i) {
            const double q = steps.dampingAt(from + i);
            out[i] = {omega[0], Chamberlin12dB::clampFrequency(2.0 * sine[0], q), q};
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        omega[i] = kOctaves * clampUnit(cutoff[from + i]);
    }
    Math::exp2Array(omega, omega, n);
    for (int i = 0; i < n; ++i) {
        omega[i] = Chamberlin12dB::omegaFromPower(omega[i], steps.fs);
    }
    Math::sinArray(omega, sine, n);
    for (int i = 0; i < n; ++i) {
        const double q = steps.dampingAt(from + i);
        out[i] = {omega[i], Chamberlin12dB::clampFrequency(2.0 * sine[i], q), q};
    }
}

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
        return {omega, Chamberlin12dB::clampFrequency(2.0 * Math::sin(omega), q), q};
    }
    double dampingAt(int) const noexcept { return q; }
    bool sameInputs(const CutoffModSteps& o, int from, int to) const noexcept {
        return q == o.q && fs == o.fs && Filter::sameArrays(cutoff, o.cutoff, from, to);
    }
    void fill(int from, int to, Coefficients* out) const noexcept {
        fillByCutoff(*this, cutoff, from, to, out);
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
        : resonance(job.resonances), omega(Chamberlin12dB::omegaFor(job.cutoff, fs)),
          unclamped(2.0 * Math::sin(omega)) {}
    Coefficients operator()(int i) const noexcept {
        const double q = Chamberlin12dB::dampingFor(resonance[i]);
        return {omega, Chamberlin12dB::clampFrequency(unclamped, q), q};
    }
    bool sameInputs(const ResonanceModSteps& o, int from, int to) const noexcept {
        return omega == o.omega && Filter::sameArrays(resonance, o.resonance, from, to);
    }
    void fill(int from, int to, Coefficients* out) const noexcept {
        for (int i = from; i < to; ++i) {
            out[i - from] = (*this)(i);
        }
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
    double dampingAt(int i) const noexcept { return Chamberlin12dB::dampingFor(resonance[i]); }
    bool sameInputs(const BothModSteps& o, int from, int to) const noexcept {
        return fs == o.fs && Filter::sameArrays(cutoff, o.cutoff, from, to) &&
               Filter::sameArrays(resonance, o.resonance, from, to);
    }
    void fill(int from, int to, Coefficients* out) const noexcept {
        fillByCutoff(*this, cutoff, from, to, out);
    }
};

}  // namespace

// The recursion of several voices over one stretch of their blocks; each voice's loop is a
// serial chain, and the kernel runs the voices' chains side by side, their state in registers.
// Audio thread.
template <Chamberlin12dB::Node out, int maxLanes, typename Steps>
void Chamberlin12dB::runLanes(Chamberlin12dB* const* filters, const FilterJob* jobs,
                              const Steps* steps, int lanes, int begin, int end) noexcept {
    static_assert(sizeof(Coefficients) == 3 * sizeof(double));
    if (end <= begin) {
        return;
    }
    // Filled lane by lane, the lanes past the voices at rest: clearing the whole record first
    // costs more than a short block's recursion.
    StateVariableLanes state;
    for (int a = 0; a < kMaxFilterLanes; ++a) {
        const Channel* ch = a < lanes ? filters[a]->channels : nullptr;
        for (int c = 0; c < 2; ++c) {
            state.low[a][c] = ch != nullptr ? ch[c].low : 0.0;
            state.high[a][c] = ch != nullptr ? ch[c].high : 0.0;
            state.band[a][c] = ch != nullptr ? ch[c].band : 0.0;
        }
    }
    const int kernelIndex = laneCountIndex(lanes);
    const int voices = 1 << kernelIndex;
    const StateVariableKernel kernel =
        Simd::active()
            .stateVariable[static_cast<std::size_t>(out)][static_cast<std::size_t>(kernelIndex)];
    double spare[2][kCoefficientStretch];
    walkStretches<maxLanes>(steps, lanes, begin, end,
                            [&](int from, int to, const Coefficients* const* coef) noexcept {
                                LaneIo io;
                                io.count = to - from;
                                io.stride = Steps::kPerSample ? 3 : 0;
                                for (int a = 0; a < voices; ++a) {
                                    if (a < lanes) {
                                        io.left[a] = jobs[a].left + from;
                                        io.right[a] = jobs[a].right + from;
                                        io.coef[a] = &coef[a]->omega;
                                    } else {
                                        io.left[a] = spare[0];
                                        io.right[a] = spare[1];
                                        io.coef[a] = &coef[0]->omega;
                                    }
                                }
                                if (lanes < voices) {
                                    std::fill_n(&spare[0][0], 2 * kCoefficientStretch, 0.0);
                                }
                                kernel(state, io);
                            });
    for (int a = 0; a < lanes; ++a) {
        Chamberlin12dB& filter = *filters[a];
        for (int c = 0; c < 2; ++c) {
            filter.channels[c] = Channel{state.low[a][c], state.high[a][c], state.band[a][c]};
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
        if constexpr (std::is_same_v<Steps, ConstantSteps>) {
            steps[a] = ConstantSteps(
                filters[a]->constantCoefficients(jobs[a].cutoff, jobs[a].resonance, sampleRate));
        } else {
            steps[a] = Steps(jobs[a], sampleRate);
        }
    }
    overlapJobs(jobs, lanes, [&](auto maxLanes, int first, int num, int begin, int end) {
        runLanes<out, decltype(maxLanes)::value>(filters + first, jobs + first, steps + first, num,
                                                 begin, end);
    });
}

// Picks the recursion of the leaves' output node once per block. Audio thread.
template <typename Steps>
void Chamberlin12dB::dispatchGroup(Node node, Chamberlin12dB* const* filters, const FilterJob* jobs,
                                   int lanes, double sampleRate) noexcept {
    switch (node) {
    case Node::Low:
        runGroup<Node::Low, Steps>(filters, jobs, lanes, sampleRate);
        break;
    case Node::High:
        runGroup<Node::High, Steps>(filters, jobs, lanes, sampleRate);
        break;
    case Node::Band:
        runGroup<Node::Band, Steps>(filters, jobs, lanes, sampleRate);
        break;
    case Node::Peak:
        runGroup<Node::Peak, Steps>(filters, jobs, lanes, sampleRate);
        break;
    case Node::Notch:
        runGroup<Node::Notch, Steps>(filters, jobs, lanes, sampleRate);
        break;
    }
}

// Treats a single voice as a group of one, so it passes through the same recursion as grouped
// voices.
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

void Chamberlin12dB::processCutoffMod(double* left, double* right, int count, const double* cutoff,
                                      double resonance) noexcept {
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

void Chamberlin12dB::processGroup(Filter* const* filters, const FilterJob* jobs, int num) noexcept {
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
                                       dispatchGroup<ResonanceModSteps>(node, loops, group, lanes,
                                                                        fs);
                                       break;
                                   case FilterInputs::BothMod:
                                       dispatchGroup<BothModSteps>(node, loops, group, lanes, fs);
                                       break;
                                   }
                               });
}

}  // namespace Audio
