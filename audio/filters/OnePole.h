// The 6 dB one-pole filters: a first-order smoother whose coefficient is the cutoff value itself
// (no dependence on the sample rate), and its complement. The resonance is ignored.
// Every operation: audio thread, noexcept, no allocation.
#pragma once

#include <cstdint>

#include "audio/filters/Filter.h"

namespace Audio {

class OnePole : public Filter {
public:
    // Resonance plays no part: both forward to the leaf's own operations with resonance 0.
    void processResonanceMod(double* left, double* right, int count, double cutoff,
                             const double* resonance) noexcept override;
    void processBothMod(double* left, double* right, int count, const double* cutoff,
                        const double* resonance) noexcept override;

protected:
    OnePole(const SynthModel& model, std::int32_t filterNumber) noexcept
        : Filter(model, filterNumber) {}

    // y = a x + (1 - a) lowState + 1e-14 over one block, both channels; the buffer receives y
    // (low-pass) or x - y (high-pass). Audio thread.
    template <bool highPass>
    static void smooth(double* left, double* right, int count, double cutoff,
                       double lowState[2]) noexcept;
    template <bool highPass>
    static void smoothModulated(double* left, double* right, int count, const double* cutoff,
                                double lowState[2]) noexcept;
    // The jobs of a group of one leaf type, up to kMaxFilterLanes voices side by side, whose
    // independent chains then overlap; memoryOf gives a filter's lowState. Audio thread.
    template <bool highPass>
    static void smoothGroup(Filter* const* filters, const FilterJob* jobs, int num,
                            double* (*memoryOf)(Filter*) noexcept) noexcept;
};

// "6dB lp".
class OnePoleLP final : public OnePole {
public:
    OnePoleLP(const SynthModel& model, std::int32_t filterNumber) noexcept
        : OnePole(model, filterNumber) {}

    // The operations of Filter. Audio thread, no allocation.
    void reset() noexcept override;
    void process(double* left, double* right, int count, double cutoff,
                 double resonance) noexcept override;
    void processCutoffMod(double* left, double* right, int count, const double* cutoff,
                          double resonance) noexcept override;
    void processGroup(Filter* const* filters, const FilterJob* jobs, int num) noexcept override;

    double state(int channel) const noexcept { return lowState[channel & 1]; }

private:
    double lowState[2]{};  // last output of the left and right channel
};

// "6dB hp": the input minus the one-pole low-pass.
class OnePoleHP final : public OnePole {
public:
    OnePoleHP(const SynthModel& model, std::int32_t filterNumber) noexcept
        : OnePole(model, filterNumber) {}

    // The operations of Filter. Audio thread, no allocation.
    void reset() noexcept override;
    void process(double* left, double* right, int count, double cutoff,
                 double resonance) noexcept override;
    void processCutoffMod(double* left, double* right, int count, const double* cutoff,
                          double resonance) noexcept override;
    void processGroup(Filter* const* filters, const FilterJob* jobs, int num) noexcept override;

    double state(int channel) const noexcept { return lowState[channel & 1]; }

private:
    double lowState[2]{};  // low-pass memory of the left and right channel
};

}  // namespace Audio
