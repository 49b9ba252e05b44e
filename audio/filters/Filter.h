// The filter family: "off" as a usable base, and the five operations every filter provides.
// All operations run on the audio thread: noexcept, no allocation, no lock.
#pragma once

#include <cstdint>

#include "audio/Processor.h"

class SynthModel;

namespace Audio {

// The type of a filter slot as the model holds it (menu separators not counted).
enum class FilterType : int {
    Off = 0,
    OnePoleLP = 1,   // "6dB lp"
    OnePoleHP = 2,   // "6dB hp"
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

class Filter : public Processor {
public:
    Filter(const SynthModel& model, std::int32_t filterNumber) : model(model), filterNumber(filterNumber) {}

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

protected:
    const SynthModel& model;     // read for the sample rate only
    std::int32_t filterNumber;   // 0 first slot, 1 second slot
};

}  // namespace Audio
