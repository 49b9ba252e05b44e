/*
 * Runs the first-order smoother behind both one-pole filters, in place on a stereo block. Each
 * leaf hands its own two-value memory to a shared template of the base class, which loads it into
 * locals, runs the samples and stores it back, so consecutive blocks continue each other. A
 * template flag picks the smoothed signal or the input minus it.
 */
#include "audio/filters/OnePole.h"

namespace Audio {

void OnePole::processResonanceMod(double* left, double* right, int count, double cutoff,
                                  const double* resonance) noexcept {
    (void)resonance;
    // The virtual call lands in the leaf, which owns the memory; the resonance array is never
    // read.
    process(left, right, count, cutoff, 0.0);
}

void OnePole::processBothMod(double* left, double* right, int count, const double* cutoff,
                             const double* resonance) noexcept {
    (void)resonance;
    processCutoffMod(left, right, count, cutoff, 0.0);
}

// Defined in this source file, where the leaves instantiate it; a caller in another source file
// would need an explicit instantiation to link.
template <bool highPass>
void OnePole::smooth(double* left, double* right, int count, double cutoff,
                     double lowState[2]) noexcept {
    const double a = clampUnit(cutoff);  // weight of the input
    const double b = 1.0 - a;            // weight of the memory
    double l = lowState[0];
    double r = lowState[1];
    for (int i = 0; i < count; ++i) {
        const double xl = left[i];
        const double xr = right[i];
        // With a = 0.25, an empty memory and inputs 1, 1, l becomes 0.25, then 0.25 + 0.75 * 0.25
        // = 0.4375; the high-pass delivers 0.75 and 0.5625. The added constant keeps the memory
        // from decaying into slow denormal numbers during silence.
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
    double l = lowState[0];
    double r = lowState[1];
    for (int i = 0; i < count; ++i) {
        // A new coefficient applies from its own sample on; the memory holds signal only, so it
        // needs no conversion when a changes.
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
    smooth<true>(left, right, count, cutoff, lowState);
}

void OnePoleHP::processCutoffMod(double* left, double* right, int count, const double* cutoff,
                                 double resonance) noexcept {
    (void)resonance;
    smoothModulated<true>(left, right, count, cutoff, lowState);
}

}  // namespace Audio
