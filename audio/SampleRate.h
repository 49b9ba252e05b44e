// The sample rate as the engine's processing blocks use it.
#pragma once

#include <cmath>

#include "model/SynthModel.h"

namespace Audio {

// The model's rate in Hz, widened to double; a rate that is not a positive finite number (a host
// that has not set one yet, a corrupt value) reads as the default rate. Any thread.
inline double sampleRateOf(const SynthModel& model) noexcept {
    const double rate = static_cast<double>(model.getSampleRate());
    return (std::isfinite(rate) && rate >= 1.0) ? rate : static_cast<double>(kDefaultSampleRate);
}

}  // namespace Audio
