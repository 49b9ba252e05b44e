/*
 * Filters the stereo buffers of one voice, or of several voices side by side, in place through a
 * four-stage resonant ladder. Cutoff and sample rate give a normalised frequency, a cubic fit
 * turns that into the pole coefficient k, and a table lookup on k scales the resonance into the
 * feedback amount. The entry points differ in which inputs vary per sample, and each picks a steps
 * type that produces the {k, fb} records. They all end in runLanes, which copies the channel state
 * into lane records, runs one kernel call per stretch, and copies the state back. State therefore
 * carries on from block to block until reset.
 */
#include "audio/filters/Moog4Pole.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "audio/Simd.h"
#include "audio/VecMath.h"
#include "audio/filters/FilterLanes.h"

namespace Audio {

namespace {

constexpr double kOctaves = 8.0;                                // cutoff 0..1 spans eight octaves
constexpr double kBaseFrequency = 120.0;                        // Hz at cutoff 0
// This floor keeps k just above -1, since x = 0.0023 gives k of about -0.9996, while x = 0 would
// give -1.0072. It matters at high sample rates: cutoff 0 at 96000 Hz works out as 0.00125 and is
// raised to it.
constexpr double kMinFrequency = static_cast<double>(0.0023f);  // lower bound of x
constexpr double kFoldFrequency = 1.7907945170825985;  // x at which the fit below gives k = -1
constexpr double kFoldRate = kBaseFrequency * 256.0 / kFoldFrequency;  // Hz, about 17154.4
constexpr double kHighestOpen = 1.0;  // x kept at the lower rates, near the fit's maximum
constexpr double kFitC1 = 3.2937;     // k = x (c1 - x (c3 x + c2)) - c0
constexpr double kFitC2 = 0.59515;
constexpr double kFitC3 = 0.69346;
constexpr double kFitC0 = 1.0072;
constexpr double kLowestPole = -1.0;
// Largest k below 1: with k < 1 the table position 99 k stays below 99 (also checked there).
constexpr double kHighestPole = 1.0 - 0x1p-53;
constexpr double kTableSteps = 99.0;                            // table entries per unit of k
constexpr double kFeedbackMargin = static_cast<double>(0.98f);  // keeps resonance 1 stable
// The 2 leaves room for the second entry of a pair: index 98 reads slots 197 and 198, the last two
// of the table.
constexpr int kLastPairIndex = Moog4Pole::kTableSize - Moog4Pole::kTableCentre - 2;  // 98

// What the ladder needs per sample.
struct LadderStep {
    // k has to stay the first member and fb the second, because the kernel reads this record as
    // plain doubles, field 0 and field 1.
    double k;   // pole coefficient
    double fb;  // feedback amount
};

}  // namespace

// Entry i for k = (i - 99) / 99.
const std::array<double, Moog4Pole::kTableSize> Moog4Pole::feedbackTable = {
    0.999969, 0.990082, 0.980347, 0.970764, 0.961304, 0.951996, 0.94281,  0.933777, 0.924866,
    0.916077, 0.90741,  0.898865, 0.890442, 0.882141, 0.873962, 0.865906, 0.857941, 0.850067,
    0.842346, 0.834686, 0.827148, 0.819733, 0.812378, 0.805145, 0.798004, 0.790955, 0.783997,
    0.77713,  0.770355, 0.763672, 0.75708,  0.75058,  0.744141, 0.737793, 0.731537, 0.725342,
    0.719238, 0.713196, 0.707245, 0.701355, 0.695557, 0.689819, 0.684174, 0.678558, 0.673035,
    0.667572, 0.66217,  0.65686,  0.651581, 0.646393, 0.641235, 0.636169, 0.631134, 0.62619,
    0.621277, 0.616425, 0.611633, 0.606903, 0.602234, 0.597626, 0.593048, 0.588531, 0.584045,
    0.579651, 0.575287, 0.570953, 0.566681, 0.562469, 0.558289, 0.554169, 0.550079, 0.546051,
    0.542053, 0.538116, 0.53421,  0.530334, 0.52652,  0.522736, 0.518982, 0.515289, 0.511627,
    0.507996, 0.504425, 0.500885, 0.497375, 0.493896, 0.490448, 0.487061, 0.483704, 0.480377,
    0.477081, 0.473816, 0.470581, 0.467377, 0.464203, 0.46109,  0.457977, 0.454926, 0.451874,
    0.448883, 0.445892, 0.442932, 0.440033, 0.437134, 0.434265, 0.431427, 0.428619, 0.425842,
    0.423096, 0.42038,  0.417664, 0.415009, 0.412354, 0.409729, 0.407135, 0.404572, 0.402008,
    0.399506, 0.397003, 0.394501, 0.392059, 0.389618, 0.387207, 0.384827, 0.382477, 0.380127,
    0.377808, 0.375488, 0.37323,  0.370972, 0.368713, 0.366516, 0.364319, 0.362122, 0.359985,
    0.357849, 0.355713, 0.353607, 0.351532, 0.349457, 0.347412, 0.345398, 0.343384, 0.34137,
    0.339417, 0.337463, 0.33551,  0.333588, 0.331665, 0.329773, 0.327911, 0.32605,  0.324188,
    0.322357, 0.320557, 0.318756, 0.316986, 0.315216, 0.313446, 0.311707, 0.309998, 0.308289,
    0.30658,  0.304901, 0.303223, 0.301575, 0.299927, 0.298309, 0.296692, 0.295074, 0.293488,
    0.291931, 0.290375, 0.288818, 0.287262, 0.285736, 0.284241, 0.282715, 0.28125,  0.279755,
    0.27829,  0.276825, 0.275391, 0.273956, 0.272552, 0.271118, 0.269745, 0.268341, 0.266968,
    0.265594, 0.264252, 0.262909, 0.261566, 0.260223, 0.258911, 0.257599, 0.256317, 0.255035,
    0.25375,
};

// Cutoff 0.5 at 48000 Hz gives 2^4 = 16, and so x = 120 * 16 / 48000 = 0.04. octavePowers repeats
// the clamp and the octave scaling for whole arrays, so the two have to change together.
double Moog4Pole::normalisedFrequency(double cutoff, double sampleRate) noexcept {
    return frequencyFromPower(Math::exp2(kOctaves * clampUnit(cutoff)), sampleRate);
}

// Takes the power of two ready made, so that the single-value path and the array path share both
// limits on x.
double Moog4Pole::frequencyFromPower(double power, double sampleRate) noexcept {
    double x = kBaseFrequency * power / sampleRate;
    // Below about 17154 Hz the top cutoffs pass x = 1.79, where the fit drives k to -1 and the
    // ladder stops passing sound: there x stops at 1, the top of the fit (k = 0.99789), so an
    // open filter stays open.
    if (sampleRate < kFoldRate && x > kHighestOpen) {
        // At 16000 Hz, cutoff 1 gives 30720 / 16000 = 1.92, which becomes 1. From the fold rate
        // upwards x may pass 1 and is kept: 22050 Hz gives about 1.393.
        x = kHighestOpen;
    }
    // A NaN fails this comparison and passes through; poleCoefficient then turns it into -1.
    return x < kMinFrequency ? kMinFrequency : x;
}

void Moog4Pole::octavePowers(const double* cutoff, double* power, int count) noexcept {
    for (int i = 0; i < count; ++i) {
        power[i] = kOctaves * clampUnit(cutoff[i]);
    }
    // The exponents are overwritten by their powers, so callers need only one buffer of count
    // doubles.
    Math::exp2Array(power, power, count);
}

// Evaluates the cubic in nested form. For x = 0.04 it gives 0.04 * (3.2937 - 0.04 * 0.62289) -
// 1.0072, about -0.8764.
double Moog4Pole::poleCoefficient(double x) noexcept {
    const double k = x * (kFitC1 - x * (kFitC3 * x + kFitC2)) - kFitC0;
    // The fit leaves [-1, 1) only for x above about 1.79, that is for the top cutoffs at sample
    // rates below about 17154 Hz; the limit keeps the table position inside entries 0..198
    // (NaN reads as -1).
    return k >= kLowestPole ? (k < kHighestPole ? k : kHighestPole) : kLowestPole;
}

// Splits 99 k into a whole index, negative for negative k, and a fraction from 0 to 1. For k =
// -0.8764, p is about -86.77, so the index is -87 and the fraction about 0.23.
Moog4Pole::TablePosition Moog4Pole::tablePosition(double k) noexcept {
    const double p = kTableSteps * k;
    // floor(p) by truncation: p lies in [-99, 99].
    int i = static_cast<int>(p);
    // The cast rounds towards zero, so a negative p that is not whole lands one too high: -86.77
    // becomes -86 and has to step down to -87. Otherwise the fraction would be negative.
    if (p < static_cast<double>(i)) {
        --i;
    }
    // 99 k may round up to 99 for k just below 1: use the last pair with fraction 1 then.
    if (i > kLastPairIndex) {
        i = kLastPairIndex;
    }
    return {i, p - static_cast<double>(i)};
}

double Moog4Pole::feedbackScale(double k) noexcept {
    const TablePosition at = tablePosition(k);
    const int slot = at.index + kTableCentre;
    const double* entry = &feedbackTable[static_cast<std::size_t>(slot)];
    return entry[0] * (1.0 - at.fraction) + entry[1] * at.fraction;
}

// With scale 0.8885 and resonance 0.5 the feedback is about 0.435. No table entry reaches 1, so
// the result stays below 0.98 even at full resonance.
double Moog4Pole::feedbackAmount(double scale, double resonance) noexcept {
    return scale * clampUnit(resonance) * kFeedbackMargin;
}

// The scale is returned beside the finished feedback because it depends on cutoff and sample rate
// alone, not on resonance.
Moog4Pole::Coefficients Moog4Pole::coefficients(double cutoff, double resonance,
                                                double sampleRate) noexcept {
    const double k = poleCoefficient(normalisedFrequency(cutoff, sampleRate));
    const double scale = feedbackScale(k);
    return {k, scale, feedbackAmount(scale, resonance)};
}

void Moog4Pole::reset() noexcept {
    for (Channel& channel : channels) {
        channel = Channel{};
    }
}

namespace {

// The per-sample coefficients of the four operations, each built from a job and the sample rate.
struct ConstantSteps {
    // False makes runLanes pass stride 0, and the kernel then loads one record per voice ahead of
    // its sample loop.
    static constexpr bool kPerSample = false;
    LadderStep step{};
    ConstantSteps() = default;
    ConstantSteps(const FilterJob& job, double fs) noexcept {
        const Moog4Pole::Coefficients c = Moog4Pole::coefficients(job.cutoff, job.resonance, fs);
        step = {c.k, c.fb};
    }
    // Takes coefficients already worked out, so that runGroup and runOne can get them from the
    // filter's own constantCoefficients.
    explicit ConstantSteps(const Moog4Pole::Coefficients& c) noexcept : step{c.k, c.fb} {}
    LadderStep operator()(int) const noexcept { return step; }
};

// Coefficients of samples from..to-1 side by side: the powers of two of the cutoffs as one
// array, then the fit and the table per sample; a stretch of one cutoff is worked out once.
template <typename Steps>
void fillByCutoff(const Steps& steps, const double* cutoff, int from, int to,
                  LadderStep* out) noexcept {
    if (Filter::constantOverStretch(cutoff, from, to)) {
        const LadderStep first = steps(from);
        for (int i = from; i < to; ++i) {
            // Only the pole is shared across the stretch. The feedback is rebuilt for each later
            // sample, because with BothModSteps the resonance can still change from sample to
            // sample.
            out[i - from] = (i == from) ? first : steps.withPole(first.k, i);
        }
        return;
    }
    // Indexed from the start of the stretch, not of the block: samples 40..43 use power[0..3]. A
    // stretch may therefore be at most kCoefficientStretch samples long.
    double power[Filter::kCoefficientStretch];
    Moog4Pole::octavePowers(cutoff + from, power, to - from);
    for (int i = from; i < to; ++i) {
        const double k =
            Moog4Pole::poleCoefficient(Moog4Pole::frequencyFromPower(power[i - from], steps.fs));
        out[i - from] = steps.withPole(k, i);
    }
}

// Holds a pointer to the job's cutoff array, not a copy, so the array has to stay valid and
// unchanged until the block is done. Sample indices count from the start of the job, while fill
// writes its output from index 0.
struct CutoffModSteps {
    static constexpr bool kPerSample = true;
    const double* cutoff = nullptr;
    double resonance = 0.0;
    double fs = 0.0;
    CutoffModSteps() = default;
    CutoffModSteps(const FilterJob& job, double fs) noexcept
        : cutoff(job.cutoffs), resonance(job.resonance), fs(fs) {}
    LadderStep operator()(int i) const noexcept {
        const Moog4Pole::Coefficients c = Moog4Pole::coefficients(cutoff[i], resonance, fs);
        return {c.k, c.fb};
    }
    LadderStep withPole(double k, int) const noexcept {
        return {k, Moog4Pole::feedbackAmount(Moog4Pole::feedbackScale(k), resonance)};
    }
    // The two plain values are compared first, so the arrays are looked at only when those agree.
    // A NaN resonance compares unequal and just makes the inputs count as different.
    bool sameInputs(const CutoffModSteps& o, int from, int to) const noexcept {
        return resonance == o.resonance && fs == o.fs &&
               Filter::sameArrays(cutoff, o.cutoff, from, to);
    }
    void fill(int from, int to, LadderStep* out) const noexcept {
        fillByCutoff(*this, cutoff, from, to, out);
    }
};

struct ResonanceModSteps {
    static constexpr bool kPerSample = true;
    const double* resonance = nullptr;
    double k = 0.0;
    // Has to stay declared after k: members are initialised in declaration order, and the
    // constructor computes scale from k.
    double scale = 0.0;
    ResonanceModSteps() = default;
    ResonanceModSteps(const FilterJob& job, double fs) noexcept
        : resonance(job.resonances),
          k(Moog4Pole::poleCoefficient(Moog4Pole::normalisedFrequency(job.cutoff, fs))),
          scale(Moog4Pole::feedbackScale(k)) {}
    LadderStep operator()(int i) const noexcept {
        return {k, Moog4Pole::feedbackAmount(scale, resonance[i])};
    }
    // Comparing k is enough for the fixed part, because scale is a function of k, and cutoff and
    // sample rate act only through it.
    bool sameInputs(const ResonanceModSteps& o, int from, int to) const noexcept {
        return k == o.k && Filter::sameArrays(resonance, o.resonance, from, to);
    }
    void fill(int from, int to, LadderStep* out) const noexcept {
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
    LadderStep operator()(int i) const noexcept {
        const Moog4Pole::Coefficients c = Moog4Pole::coefficients(cutoff[i], resonance[i], fs);
        return {c.k, c.fb};
    }
    // Ignoring the resonance in a stretch of constant cutoff would freeze its modulation, so it is
    // read at sample i here.
    LadderStep withPole(double k, int i) const noexcept {
        return {k, Moog4Pole::feedbackAmount(Moog4Pole::feedbackScale(k), resonance[i])};
    }
    bool sameInputs(const BothModSteps& o, int from, int to) const noexcept {
        return fs == o.fs && Filter::sameArrays(cutoff, o.cutoff, from, to) &&
               Filter::sameArrays(resonance, o.resonance, from, to);
    }
    void fill(int from, int to, LadderStep* out) const noexcept {
        fillByCutoff(*this, cutoff, from, to, out);
    }
};

}  // namespace

// Audio thread. Each voice's ladder is one serial chain per sample; the voices' chains are
// independent, so the kernel runs them side by side, their state in registers.
template <int maxLanes, typename Steps>
void Moog4Pole::runLanes(Moog4Pole* const* filters, const FilterJob* jobs, const Steps* steps,
                         int lanes, int begin, int end) noexcept {
    // runLanes hands the kernel a stride of 2 doubles per record; padding or a third member would
    // make it read the wrong fields from sample 1 on.
    static_assert(sizeof(LadderStep) == 2 * sizeof(double));
    // Filled lane by lane, the lanes past the voices at rest: clearing the whole record first
    // costs more than a short block's recursion.
    LadderLanes state;
    for (int a = 0; a < kMaxFilterLanes; ++a) {
        const Channel* ch = a < lanes ? filters[a]->channels : nullptr;
        for (int c = 0; c < 2; ++c) {
            state.lastOut[a][c] = ch != nullptr ? ch[c].lastOut : 0.0;
            for (int s = 0; s < kStages; ++s) {
                // The indices swap places here: a Channel keeps its stages together, while the
                // lane record puts left and right of one stage next to each other, so that the
                // kernel can load them as one pair.
                state.stage[a][s][c] = ch != nullptr ? ch[c].stage[s] : 0.0;
            }
        }
    }
    const int kernelIndex = laneCountIndex(lanes);
    // The kernel runs a power-of-two number of voices, which has to cover all lanes. Index 2 means
    // four voices, so three lanes would leave lane 3 idle.
    const int voices = 1 << kernelIndex;
    const LadderKernel kernel = Simd::active().ladder[static_cast<std::size_t>(kernelIndex)];
    // One left and one right buffer, shared by all idle lanes.
    double spare[2][kCoefficientStretch];
    walkStretches<maxLanes>(steps, lanes, begin, end,
                            [&](int from, int to, const LadderStep* const* coef) noexcept {
                                LaneIo io;
                                io.count = to - from;
                                io.stride = Steps::kPerSample ? 2 : 0;
                                for (int a = 0; a < voices; ++a) {
                                    if (a < lanes) {
                                        // The audio pointers move on by from, whereas the
                                        // coefficient records already start at the stretch's first
                                        // sample, as fill writes them. The kernel then counts both
                                        // from 0.
                                        io.left[a] = jobs[a].left + from;
                                        io.right[a] = jobs[a].right + from;
                                        io.coef[a] = &coef[a]->k;
                                    } else {
                                        io.left[a] = spare[0];
                                        io.right[a] = spare[1];
                                        // The kernel reads coefficients for idle lanes too, so
                                        // they need a valid record; the first voice's serves, as
                                        // their output is dropped.
                                        io.coef[a] = &coef[0]->k;
                                    }
                                }
                                if (lanes < voices) {
                                    // Cleared again for each stretch, because the kernel writes
                                    // its output over its input and even silence comes out
                                    // non-zero through the small offset it adds.
                                    std::fill_n(&spare[0][0], 2 * kCoefficientStretch, 0.0);
                                }
                                // The state lives outside the lambda, so each stretch carries on
                                // where the previous one stopped.
                                kernel(state, io);
                            });
    // Copies back the real lanes only; idle lanes have no filter object behind them.
    for (int a = 0; a < lanes; ++a) {
        Channel* ch = filters[a]->channels;
        for (int c = 0; c < 2; ++c) {
            ch[c].lastOut = state.lastOut[a][c];
            for (int s = 0; s < kStages; ++s) {
                ch[c].stage[s] = state.stage[a][s][c];
            }
        }
    }
}

// Audio thread.
template <typename Steps>
void Moog4Pole::runGroup(Moog4Pole* const* filters, const FilterJob* jobs, int lanes,
                         double sampleRate) noexcept {
    // Default-constructed first and assigned below, which is why each steps type has a default
    // constructor.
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
        // All three arrays are shifted by the same first, so lane a still pairs the filter, job
        // and steps of one voice. The lane limit arrives as a type, because runLanes needs it at
        // compile time.
        runLanes<decltype(maxLanes)::value>(filters + first, jobs + first, steps + first, num,
                                            begin, end);
    });
}

template <typename Steps>
void Moog4Pole::runOne(const FilterJob& job) noexcept {
    // An empty or negative block returns before any coefficient is computed and leaves the ladder
    // state as it was.
    if (job.count <= 0) {
        return;
    }
    Moog4Pole* self = this;
    Steps steps;
    if constexpr (std::is_same_v<Steps, ConstantSteps>) {
        steps = ConstantSteps(constantCoefficients(job.cutoff, job.resonance, sampleRate()));
    } else {
        steps = Steps(job, sampleRate());
    }
    // A single voice goes through the same lane code as a group, as arrays of length one.
    runLanes<1>(&self, &job, &steps, 1, 0, job.count);
}

void Moog4Pole::process(double* left, double* right, int count, double cutoff,
                        double resonance) noexcept {
    // The job fields run left, right, count, cutoff array, resonance array, fixed cutoff, fixed
    // resonance. Each entry point passes nullptr or 0.0 for the inputs that its steps type does
    // not read.
    runOne<ConstantSteps>({left, right, count, nullptr, nullptr, cutoff, resonance});
}

void Moog4Pole::processCutoffMod(double* left, double* right, int count, const double* cutoff,
                                 double resonance) noexcept {
    runOne<CutoffModSteps>({left, right, count, cutoff, nullptr, 0.0, resonance});
}

void Moog4Pole::processResonanceMod(double* left, double* right, int count, double cutoff,
                                    const double* resonance) noexcept {
    runOne<ResonanceModSteps>({left, right, count, nullptr, resonance, cutoff, 0.0});
}

void Moog4Pole::processBothMod(double* left, double* right, int count, const double* cutoff,
                               const double* resonance) noexcept {
    runOne<BothModSteps>({left, right, count, cutoff, resonance, 0.0, 0.0});
}

void Moog4Pole::processGroup(Filter* const* filters, const FilterJob* jobs, int num) noexcept {
    // This object's sample rate is used for every voice of the group, so all filters passed in
    // have to run at the same rate.
    const double fs = sampleRate();
    splitGroup<Moog4Pole>(
        filters, jobs, num,
        [fs](Moog4Pole* const* ladders, const FilterJob* group, int lanes, FilterInputs inputs) {
            // Choosing the steps type once per group makes the kind of modulation a compile-time
            // matter in runGroup and runLanes.
            switch (inputs) {
            case FilterInputs::Constant:
                runGroup<ConstantSteps>(ladders, group, lanes, fs);
                break;
            case FilterInputs::CutoffMod:
                runGroup<CutoffModSteps>(ladders, group, lanes, fs);
                break;
            case FilterInputs::ResonanceMod:
                runGroup<ResonanceModSteps>(ladders, group, lanes, fs);
                break;
            case FilterInputs::BothMod:
                runGroup<BothModSteps>(ladders, group, lanes, fs);
                break;
            }
        });
}

}  // namespace Audio
