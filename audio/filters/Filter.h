// The filter family: "off" as a usable base, and the five operations every filter provides.
// All operations run on the audio thread: noexcept, no allocation, no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "audio/Processor.h"
#include "audio/SameBits.h"

class SynthModel;

namespace Audio {

// The type of a filter slot as the model holds it (menu separators not counted).
enum class FilterType : int {
    Off = 0,
    OnePoleLP = 1,  // "6dB lp"
    OnePoleHP = 2,  // "6dB hp"
    Chamberlin12dBLP = 3,
    Chamberlin12dBHP = 4,
    Chamberlin12dBBP = 5,
    Chamberlin12dBPeak = 6,
    Chamberlin12dBNotch = 7,
    Moog24dBLP = 8,  // "24dB lp"
};
constexpr int kNumFilterTypes = 9;

// Added at one node of every recursion so that silent input never decays into denormals:
// the single-precision 1e-14 widened to double.
constexpr double kAntiDenormal = static_cast<double>(1e-14f);

// Limits a normalised cutoff or resonance to [0, 1]; NaN reads as 0. The caller already clamps,
// so this only keeps bad values from reaching the coefficient arithmetic.
constexpr double clampUnit(double value) noexcept {
    return value > 0.0 ? (value < 1.0 ? value : 1.0) : 0.0;
}

// Which of the four filter operations a call needs: what varies per sample.
enum class FilterInputs { Constant, CutoffMod, ResonanceMod, BothMod };

// One voice's filter call for a block: the buffers filtered in place, with the cutoff and the
// resonance per sample where their arrays are given and constant where they are not.
struct FilterJob {
    double* left = nullptr;
    double* right = nullptr;
    int count = 0;
    const double* cutoffs = nullptr;     // per-sample cutoff, or nullptr for `cutoff`
    const double* resonances = nullptr;  // per-sample resonance, or nullptr for `resonance`
    double cutoff = 0.0;
    double resonance = 0.0;

    constexpr FilterInputs inputs() const noexcept {
        if (cutoffs != nullptr) {
            return resonances != nullptr ? FilterInputs::BothMod : FilterInputs::CutoffMod;
        }
        return resonances != nullptr ? FilterInputs::ResonanceMod : FilterInputs::Constant;
    }
};

// The coefficients of a filter's last constant block: an unchanged cutoff, resonance and sample
// rate take them again instead of working out the power of two (and sine) anew.
template <typename Coefficients>
struct ConstantMemo {
    double cutoff = -1.0;  // outside 0..1: nothing kept yet
    double resonance = 0.0;
    double rate = 0.0;
    Coefficients value{};

    template <typename Make>
    const Coefficients& get(double c, double r, double fs, Make make) noexcept {
        if (!(c == cutoff && r == resonance && fs == rate)) {
            value = make();
            cutoff = c;
            resonance = r;
            rate = fs;
        }
        return value;
    }
};

// Most voices one group call interleaves.
constexpr int kMaxFilterLanes = 16;

class Filter : public Processor {
public:
    Filter(const SynthModel& model, std::int32_t filterNumber)
        : model(model), filterNumber(filterNumber) {}

    // Clear the memories of both channels.
    virtual void reset() noexcept {}
    // Cutoff and resonance in [0, 1], constant over the block; buffers filtered in place.
    virtual void process(double* left, double* right, int count, double cutoff,
                         double resonance) noexcept {
        (void)left, (void)right, (void)count, (void)cutoff, (void)resonance;
    }
    virtual void processCutoffMod(double* left, double* right, int count, const double* cutoff,
                                  double resonance) noexcept {
        (void)left, (void)right, (void)count, (void)cutoff, (void)resonance;
    }
    virtual void processResonanceMod(double* left, double* right, int count, double cutoff,
                                     const double* resonance) noexcept {
        (void)left, (void)right, (void)count, (void)cutoff, (void)resonance;
    }
    virtual void processBothMod(double* left, double* right, int count, const double* cutoff,
                                const double* resonance) noexcept {
        (void)left, (void)right, (void)count, (void)cutoff, (void)resonance;
    }

    // The operation that the job's inputs call for. Audio thread.
    void run(const FilterJob& job) noexcept;
    // Filters the jobs of several voices, job i with filters[i], all of this filter's type
    // (filters[0] is this). One after another here; the recursive filters interleave up to
    // kMaxFilterLanes voices, whose independent chains then keep the processor busy. Audio thread.
    virtual void processGroup(Filter* const* filters, const FilterJob* jobs, int num) noexcept;

    // Most samples whose coefficients are worked out in one go.
    static constexpr int kCoefficientStretch = 64;

    // True when the arrays hold the same values over samples from..to-1 (both null counts as
    // equal). Audio thread.
    static bool sameArrays(const double* a, const double* b, int from, int to) noexcept {
        if (a == b) {
            return true;
        }
        if (a == nullptr || b == nullptr) {
            return false;
        }
        return sameBits(a + from, b + from, static_cast<std::size_t>(to - from));
    }
    // True when a[from..to-1] all hold a[from]'s bits (a held envelope, a clamped value).
    static bool constantOverStretch(const double* a, int from, int to) noexcept {
        return to - from <= 1 || sameArrays(a + 1, a, from, to - 1);
    }


protected:
    // Splits a group into runs of up to kMaxFilterLanes voices. A run whose jobs all need one
    // operation goes to runSame(filters as Derived*, jobs, lanes, inputs); the caller's contract
    // (one filter type) makes the cast sound. A run that mixes operations filters one voice
    // after another. Audio thread.
    template <typename Derived, typename RunSame>
    static void splitGroup(Filter* const* filters, const FilterJob* jobs, int num,
                           RunSame runSame) noexcept {
        Derived* same[kMaxFilterLanes];
        for (int first = 0; first < num; first += kMaxFilterLanes) {
            const int lanes = num - first < kMaxFilterLanes ? num - first : kMaxFilterLanes;
            const FilterInputs inputs = jobs[first].inputs();
            bool uniform = true;
            for (int a = 0; a < lanes; ++a) {
                same[a] = static_cast<Derived*>(filters[first + a]);
                uniform = uniform && jobs[first + a].inputs() == inputs;
            }
            if (uniform) {
                runSame(same, jobs + first, lanes, inputs);
                continue;
            }
            for (int a = 0; a < lanes; ++a) {
                filters[first + a]->run(jobs[first + a]);
            }
        }
    }

    // Runs `lanes` jobs side by side as far as the shortest reaches, then the rest of each
    // longer job alone, through runLanes(maxLanes, first, lanes, begin, end) with maxLanes an
    // integral constant: kMaxFilterLanes for the joint stretch, 1 for the rests. Audio thread.
    template <typename RunLanes>
    static void overlapJobs(const FilterJob* jobs, int lanes, RunLanes runLanes) noexcept {
        int common = jobs[0].count > 0 ? jobs[0].count : 0;
        for (int a = 1; a < lanes; ++a) {
            common = jobs[a].count < common ? (jobs[a].count > 0 ? jobs[a].count : 0) : common;
        }
        runLanes(std::integral_constant<int, kMaxFilterLanes>(), 0, lanes, 0, common);
        for (int a = 0; a < lanes; ++a) {
            if (jobs[a].count > common) {
                runLanes(std::integral_constant<int, 1>(), a, 1, common, jobs[a].count);
            }
        }
    }

    // Walks samples begin..end-1 of `lanes` voices a stretch at a time: run(from, to, coef) with
    // coef[a] voice a's coefficient records for the stretch, one per sample when
    // Steps::kPerSample, else one record of steps[a] for every sample. Per-sample records are
    // worked out a stretch ahead, side by side (steps[a].fill), which keeps the sines and powers
    // out of the loop that interleaves the voices; a voice whose inputs over the stretch equal
    // an earlier voice's (a Master LFO route with no offset of its own) copies that voice's
    // records. Audio thread.
    template <int maxLanes, typename Steps, typename Run>
    static void walkStretches(const Steps* steps, int lanes, int begin, int end, Run run) noexcept {
        constexpr int kStretch = kCoefficientStretch;
        constexpr bool kAhead = Steps::kPerSample;
        using Coefficients = decltype(steps[0](0));
        // NOLINTNEXTLINE(bugprone-branch-clone): the two sizes agree only for some instances
        Coefficients ahead[kAhead ? maxLanes : 1][kAhead ? kStretch : 1];
        Coefficients fixed[maxLanes];
        const Coefficients* coef[maxLanes];
        if constexpr (!kAhead) {
            for (int a = 0; a < lanes; ++a) {
                fixed[a] = steps[a](begin);
                coef[a] = &fixed[a];
            }
        }
        for (int from = begin; from < end; from += kStretch) {
            const int to = end - from < kStretch ? end : from + kStretch;
            if constexpr (kAhead) {
                for (int a = 0; a < lanes; ++a) {
                    int b = 0;
                    while (b < a && !steps[a].sameInputs(steps[b], from, to)) {
                        ++b;
                    }
                    if (b < a) {
                        for (int i = 0; i < to - from; ++i) {
                            ahead[a][i] = ahead[b][i];
                        }
                    } else {
                        steps[a].fill(from, to, ahead[a]);
                    }
                    coef[a] = ahead[a];
                }
            }
            run(from, to, static_cast<const Coefficients* const*>(coef));
        }
    }

    // The kernel index and voice count for `lanes` voices: 1, 2, 4, 8 or 16 voices, the unused
    // ones running on scratch.
    static constexpr int laneCountIndex(int lanes) noexcept {
        return lanes <= 1 ? 0 : (lanes <= 2 ? 1 : (lanes <= 4 ? 2 : (lanes <= 8 ? 3 : 4)));
    }

    // The model's sample rate in Hz, widened to double; a rate that is not finite and positive
    // reads as the default rate. Audio thread, once per call.
    double sampleRate() const noexcept;

    const SynthModel& model;    // read for the sample rate only
    std::int32_t filterNumber;  // 0 first slot, 1 second slot
};

}  // namespace Audio
