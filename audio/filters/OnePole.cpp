/*
 * Runs the recursion low = a x + (1 - a) low + kAntiDenormal in place over stereo blocks, for one
 * voice or for several voices interleaved. The leaf classes own the two-value memory and hand it
 * to shared templates, which load it, run the samples and store it back. A block therefore
 * continues where the last one ended, so blocks must come in time order. Single and group calls
 * use the same memory and can alternate on one filter.
 */
#include "audio/filters/OnePole.h"

#include "audio/filters/StereoPair.h"

namespace Audio {

void OnePole::processResonanceMod(double* left, double* right, int count, double cutoff,
                                  const double* resonance) noexcept {
    (void)resonance;
    // A virtual call: it reaches the low-pass or the high-pass leaf, so one forwarder serves both.
    process(left, right, count, cutoff, 0.0);
}

void OnePole::processBothMod(double* left, double* right, int count, const double* cutoff,
                             const double* resonance) noexcept {
    (void)resonance;
    processCutoffMod(left, right, count, cutoff, 0.0);
}

template <bool highPass>
void OnePole::smooth(double* left, double* right, int count, double cutoff,
                     double lowState[2]) noexcept {
    // The weights add up to 1, so a constant input is reproduced at the low-pass output once
    // settled. With a = 0.25, zero memory and input 1, low runs 0.25, 0.4375, 0.578 and the
    // high-pass gives 0.75, 0.5625, 0.422.
    const double a = clampUnit(cutoff);  // weight of the input
    const double b = 1.0 - a;            // weight of the memory
    double l = lowState[0];
    double r = lowState[1];
    for (int i = 0; i < count; ++i) {
        const double xl = left[i];
        const double xr = right[i];
        // On silence the added constant makes the memory settle at kAntiDenormal / a, for a above
        // 0, instead of decaying into slow subnormal numbers.
        l = a * xl + b * l + kAntiDenormal;
        r = a * xr + b * r + kAntiDenormal;
        left[i] = highPass ? xl - l : l;
        right[i] = highPass ? xr - r : r;
    }
    lowState[0] = l;
    lowState[1] = r;
}

template <bool highPass>
void OnePole::smoothModulated(double* left, double* right, int count, const double* cutoff,
                              double lowState[2]) noexcept {
    // The memory is a plain output value, not scaled by a, so the cutoff may change at any sample
    // without converting it.
    double l = lowState[0];
    double r = lowState[1];
    for (int i = 0; i < count; ++i) {
        const double a = clampUnit(cutoff[i]);
        const double b = 1.0 - a;
        const double xl = left[i];
        const double xr = right[i];
        l = a * xl + b * l + kAntiDenormal;
        r = a * xr + b * r + kAntiDenormal;
        left[i] = highPass ? xl - l : l;
        right[i] = highPass ? xr - r : r;
    }
    lowState[0] = l;
    lowState[1] = r;
}

namespace {

// The chains of `lanes` voices over samples begin..end-1, both channels of a voice in one pair:
// low = a x + (1 - a) low + 1e-14, with a the job's cutoff or, modulated, the sample's.
template <bool highPass, bool modulated, int maxLanes>
void smoothLanes(double* const* memory, const FilterJob* jobs, int lanes, int begin,
                 int end) noexcept {
    // Sized at compile time, so lanes must not exceed maxLanes; entries from lanes upwards stay
    // unset and are not read.
    StereoPair low[maxLanes];
    StereoPair a[maxLanes];
    StereoPair b[maxLanes];
    for (int k = 0; k < lanes; ++k) {
        low[k] = StereoPair{memory[k][0], memory[k][1]};
        // When modulated, these weights are replaced before their first use.
        const double weight = clampUnit(jobs[k].cutoff);
        a[k] = splat(weight);
        b[k] = splat(1.0 - weight);
    }
    for (int i = begin; i < end; ++i) {
        // Voices form the inner loop because sample i of a voice needs that voice's result for i -
        // 1, while the other voices can proceed meanwhile.
        for (int k = 0; k < lanes; ++k) {
            if constexpr (modulated) {
                // Indexed from the start of the job, not from begin, so a later range picks up the
                // right modulation value.
                const double weight = clampUnit(jobs[k].cutoffs[i]);
                a[k] = splat(weight);
                b[k] = splat(1.0 - weight);
            }
            const StereoPair x{jobs[k].left[i], jobs[k].right[i]};
            low[k] = a[k] * x + b[k] * low[k] + kAntiDenormal;
            const StereoPair y = highPass ? x - low[k] : low[k];
            jobs[k].left[i] = y[0];
            jobs[k].right[i] = y[1];
        }
    }
    // A following range or block reloads these values, so ranges of one job must run in rising
    // order.
    for (int k = 0; k < lanes; ++k) {
        memory[k][0] = low[k][0];
        memory[k][1] = low[k][1];
    }
}

}  // namespace

// Audio thread. The resonance plays no part, so a resonance-modulated job runs as a constant
// one and a doubly modulated one as cutoff-modulated, as the forwarding operations do.
template <bool highPass>
void OnePole::smoothGroup(Filter* const* filters, const FilterJob* jobs, int num,
                          double* (*memoryOf)(Filter*) noexcept) noexcept {
    splitGroup<OnePole>(
        filters, jobs, num,
        [memoryOf](OnePole* const* same, const FilterJob* group, int lanes,
                   FilterInputs inputs) noexcept {
            // OnePole itself has no memory, so each leaf's pointer is fetched once before the
            // sample loops.
            double* memory[kMaxFilterLanes];
            for (int k = 0; k < lanes; ++k) {
                memory[k] = memoryOf(same[k]);
            }
            const bool modulated =
                inputs == FilterInputs::CutoffMod || inputs == FilterInputs::BothMod;
            overlapJobs(group, lanes, [&](auto maxLanes, int first, int count, int begin, int end) {
                // The lane limit is carried in the argument's type, which lets it size arrays
                // while count varies at run time.
                constexpr int m = decltype(maxLanes)::value;
                if (modulated) {
                    // Both pointers move by first together, so memory[k] still belongs to jobs[k].
                    smoothLanes<highPass, true, m>(memory + first, group + first, count, begin,
                                                   end);
                } else {
                    smoothLanes<highPass, false, m>(memory + first, group + first, count, begin,
                                                    end);
                }
            });
        });
}

void OnePoleLP::processGroup(Filter* const* filters, const FilterJob* jobs, int num) noexcept {
    // The lambda captures nothing and so converts to a function pointer. Its cast is unchecked and
    // holds only for OnePoleLP objects.
    smoothGroup<false>(filters, jobs, num,
                       [](Filter* f) noexcept { return static_cast<OnePoleLP*>(f)->lowState; });
}

void OnePoleHP::processGroup(Filter* const* filters, const FilterJob* jobs, int num) noexcept {
    smoothGroup<true>(filters, jobs, num,
                      [](Filter* f) noexcept { return static_cast<OnePoleHP*>(f)->lowState; });
}

// From zero memory the first output is a x, plus the tiny constant.
void OnePoleLP::reset() noexcept {
    lowState[0] = 0.0;
    lowState[1] = 0.0;
}

void OnePoleLP::process(double* left, double* right, int count, double cutoff,
                        double resonance) noexcept {
    (void)resonance;
    smooth<false>(left, right, count, cutoff, lowState);
}

void OnePoleLP::processCutoffMod(double* left, double* right, int count, const double* cutoff,
                                 double resonance) noexcept {
    (void)resonance;
    smoothModulated<false>(left, right, count, cutoff, lowState);
}

void OnePoleHP::reset() noexcept {
    lowState[0] = 0.0;
    lowState[1] = 0.0;
}

void OnePoleHP::process(double* left, double* right, int count, double cutoff,
                        double resonance) noexcept {
    (void)resonance;
    // The memory holds the low-pass value here too. At cutoff 1 it equals the input, so the output
    // is practically zero.
    smooth<true>(left, right, count, cutoff, lowState);
}

void OnePoleHP::processCutoffMod(double* left, double* right, int count, const double* cutoff,
                                 double resonance) noexcept {
    (void)resonance;
    smoothModulated<true>(left, right, count, cutoff, lowState);
}

}  // namespace Audio
