/*
 * Routes a FilterJob to the one virtual operation its inputs call for, and gives derived filters
 * the sample rate for their coefficients.
 */
#include "audio/filters/Filter.h"

#include <cmath>

#include "model/SynthModel.h"

namespace Audio {

double Filter::sampleRate() const noexcept {
    const double rate = model.getSampleRate();
    // Coefficient code divides by this rate, so zero, negative, infinite or NaN values must not
    // get through.
    return (std::isfinite(rate) && rate > 0.0) ? rate : static_cast<double>(kDefaultSampleRate);
}

void Filter::run(const FilterJob& job) noexcept {
    switch (job.inputs()) {
    case FilterInputs::Constant:
        process(job.left, job.right, job.count, job.cutoff, job.resonance);
        break;
    case FilterInputs::CutoffMod:
        processCutoffMod(job.left, job.right, job.count, job.cutoffs, job.resonance);
        break;
    case FilterInputs::ResonanceMod:
        processResonanceMod(job.left, job.right, job.count, job.cutoff, job.resonances);
        break;
    case FilterInputs::BothMod:
        processBothMod(job.left, job.right, job.count, job.cutoffs, job.resonances);
        break;
    }
}

// Fallback for filters without an interleaved version; a num of zero or less does nothing.
void Filter::processGroup(Filter* const* filters, const FilterJob* jobs, int num) noexcept {
    for (int i = 0; i < num; ++i) {
        filters[i]->run(jobs[i]);
    }
}

}  // namespace Audio
