// The 24 dB ladder low-pass: four identical bilinear one-pole stages in series, with linear
// feedback from the last stage's previous output. Every operation: audio thread, noexcept, no
// allocation.
#pragma once

#include <array>
#include <cstdint>

#include "audio/filters/Filter.h"

namespace Audio {

class Moog4Pole : public Filter {
public:
    static constexpr int kTableSize = 199;
    static constexpr int kTableCentre = 99;  // entry of k = 0; entry i belongs to k = (i - 99) / 99
    // Feedback scale at resonance 1 for each pole coefficient k, just below the point where the
    // loop starts to oscillate.
    static const std::array<double, kTableSize> feedbackTable;

    struct TablePosition {
        int index;        // floor(99 k), -99..98: entries index + 99 and index + 100 are used
        double fraction;  // 99 k - index, 0..1
    };

    struct Coefficients {
        double k;      // pole coefficient of every stage
        double scale;  // feedback table value T at k
        double fb;     // feedback amount T r 0.98
    };

    // Coefficient arithmetic, shared by every operation (any thread, no state).
    // x = 120 * 2^(8c) / fs, at least 0.0023.
    static double normalisedFrequency(double cutoff, double sampleRate) noexcept;
    // The same from 2^(8c) already worked out.
    static double frequencyFromPower(double power, double sampleRate) noexcept;
    // power[i] = 2^(8 c[i]) for count cutoffs, side by side.
    static void octavePowers(const double* cutoff, double* power, int count) noexcept;
    // Cubic fit of the pole coefficient, limited to [-1, 1).
    static double poleCoefficient(double x) noexcept;
    static TablePosition tablePosition(double k) noexcept;
    // Linear interpolation of feedbackTable at k.
    static double feedbackScale(double k) noexcept;
    // fb = T * r * 0.98.
    static double feedbackAmount(double scale, double resonance) noexcept;
    static Coefficients coefficients(double cutoff, double resonance, double sampleRate) noexcept;

    // coefficients() for a constant block, kept from the last such block when its inputs are the
    // same. Audio thread.
    Coefficients constantCoefficients(double cutoff, double resonance, double sampleRate) noexcept {
        return memo.get(cutoff, resonance, sampleRate,
                        [&] { return coefficients(cutoff, resonance, sampleRate); });
    }

    // The operations of Filter. Audio thread, no allocation.
    void reset() noexcept override;
    void process(double* left, double* right, int count, double cutoff,
                 double resonance) noexcept override;
    void processCutoffMod(double* left, double* right, int count, const double* cutoff,
                          double resonance) noexcept override;
    void processResonanceMod(double* left, double* right, int count, double cutoff,
                             const double* resonance) noexcept override;
    void processBothMod(double* left, double* right, int count, const double* cutoff,
                        const double* resonance) noexcept override;
    void processGroup(Filter* const* filters, const FilterJob* jobs, int num) noexcept override;

protected:
    Moog4Pole(const SynthModel& model, std::int32_t filterNumber) noexcept
        : Filter(model, filterNumber) {}

private:
    static constexpr int kStages = 4;

    struct Channel {
        double lastOut = 0.0;                 // stage-4 output of the previous sample (feedback)
        std::array<double, kStages> stage{};  // stage memories: s' = v + k (v - s)
    };

    // The ladders of `lanes` voices (at most maxLanes) over samples begin..end-1 of their jobs,
    // side by side; steps[i](j) gives {k, fb} of voice i at sample j.
    template <int maxLanes, typename Steps>
    static void runLanes(Moog4Pole* const* filters, const FilterJob* jobs, const Steps* steps,
                         int lanes, int begin, int end) noexcept;
    // The jobs of up to kMaxFilterLanes voices, interleaved.
    template <typename Steps>
    static void runGroup(Moog4Pole* const* filters, const FilterJob* jobs, int lanes,
                         double sampleRate) noexcept;
    template <typename Steps>
    void runOne(const FilterJob& job) noexcept;

    Channel channels[2]{};  // left, right
    ConstantMemo<Coefficients> memo;
};

// "24dB lp".
class Moog4PoleLP final : public Moog4Pole {
public:
    Moog4PoleLP(const SynthModel& model, std::int32_t filterNumber) noexcept
        : Moog4Pole(model, filterNumber) {}
};

}  // namespace Audio
