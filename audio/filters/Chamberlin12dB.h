// The 12 dB state-variable filters: one two-integrator loop of the Chamberlin form, whose leaves
// differ only in the node they write back. Every operation: audio thread, noexcept, no allocation.
#pragma once

#include <cstdint>

#include "audio/filters/Filter.h"

namespace Audio {

class Chamberlin12dB : public Filter {
public:
    // The node of the loop written back into the buffers.
    enum class Node : int { Low, High, Band, Peak, Notch };

    struct Coefficients {
        double omega;  // angular frequency, radians per sample
        double f;      // frequency coefficient 2 sin(omega), after the stability clamp
        double q;      // damping: 1 - r, or 0.01 at the top of the range
    };

    // Coefficient arithmetic, shared by every operation (any thread, no state).
    // omega = 2^(8c) * 2 pi 30 / fs: eight octaves, nominal cutoff 60 Hz .. 15360 Hz.
    static double omegaFor(double cutoff, double sampleRate) noexcept;
    // The same from 2^(8c) already worked out.
    static double omegaFromPower(double power, double sampleRate) noexcept;
    // q = 1 - r, or 0.01 when r > 0.99 (both single-precision constants widened).
    static double dampingFor(double resonance) noexcept;
    // Keeps f below 2 - q (f = 2 - q - 0.01 once it reaches it) and never negative.
    static double clampFrequency(double f, double q) noexcept;
    // All of the above for one cutoff and resonance.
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

    Node output() const noexcept { return node; }
    // Coefficients of the last sample filtered (unspecified before the first call).
    const Coefficients& lastCoefficients() const noexcept { return coefs; }
    double low(int channel) const noexcept { return channels[channel & 1].low; }
    double band(int channel) const noexcept { return channels[channel & 1].band; }

protected:
    Chamberlin12dB(const SynthModel& model, std::int32_t filterNumber, Node outputNode) noexcept
        : Filter(model, filterNumber), node(outputNode) {}

private:
    struct Channel {
        double low = 0.0;   // low-pass node: low += f band
        double high = 0.0;  // high-pass node: x - low - q band + 1e-14
        double band = 0.0;  // band-pass node: band += f high
    };

    // The loops of `lanes` voices (at most maxLanes) over samples begin..end-1 of their jobs,
    // side by side; steps[i](j) gives the coefficients of voice i at sample j.
    template <Node out, int maxLanes, typename Steps>
    static void runLanes(Chamberlin12dB* const* filters, const FilterJob* jobs, const Steps* steps,
                         int lanes, int begin, int end) noexcept;
    // The jobs of up to kMaxFilterLanes voices, interleaved.
    template <Node out, typename Steps>
    static void runGroup(Chamberlin12dB* const* filters, const FilterJob* jobs, int lanes,
                         double sampleRate) noexcept;
    template <typename Steps>
    static void dispatchGroup(Node node, Chamberlin12dB* const* filters, const FilterJob* jobs,
                              int lanes, double sampleRate) noexcept;
    template <typename Steps>
    void runOne(const FilterJob& job) noexcept;

    Node node;              // which node the leaf writes back
    Channel channels[2]{};  // left, right
    Coefficients coefs{};   // omega, freqCoef and damping of the last sample
    ConstantMemo<Coefficients> memo;
};

// "12dB lp": the low node.
class Chamberlin12dBLP final : public Chamberlin12dB {
public:
    Chamberlin12dBLP(const SynthModel& model, std::int32_t filterNumber) noexcept
        : Chamberlin12dB(model, filterNumber, Node::Low) {}
};

// "12dB hp": the high node.
class Chamberlin12dBHP final : public Chamberlin12dB {
public:
    Chamberlin12dBHP(const SynthModel& model, std::int32_t filterNumber) noexcept
        : Chamberlin12dB(model, filterNumber, Node::High) {}
};

// "12dB bp": the band node.
class Chamberlin12dBBP final : public Chamberlin12dB {
public:
    Chamberlin12dBBP(const SynthModel& model, std::int32_t filterNumber) noexcept
        : Chamberlin12dB(model, filterNumber, Node::Band) {}
};

// "12dB peak": low minus high.
class Chamberlin12dBPeak final : public Chamberlin12dB {
public:
    Chamberlin12dBPeak(const SynthModel& model, std::int32_t filterNumber) noexcept
        : Chamberlin12dB(model, filterNumber, Node::Peak) {}
};

// "12dB notch": low plus high.
class Chamberlin12dBNotch final : public Chamberlin12dB {
public:
    Chamberlin12dBNotch(const SynthModel& model, std::int32_t filterNumber) noexcept
        : Chamberlin12dB(model, filterNumber, Node::Notch) {}
};

}  // namespace Audio
