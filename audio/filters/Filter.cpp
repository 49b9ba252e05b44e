#include "audio/filters/Filter.h"

#include <cmath>

#include "model/SynthModel.h"

namespace Audio {

double Filter::sampleRate() const noexcept {
    const double rate = model.getSampleRate();
    return (std::isfinite(rate) && rate > 0.0) ? rate : static_cast<double>(kDefaultSampleRate);
}

}  // namespace Audio
