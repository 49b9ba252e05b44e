#include "audio/VolEg.h"

#include <algorithm>
#include <cmath>

#include "audio/SampleRate.h"
#include "model/SynthModel.h"

namespace Audio {

// Audio thread. A = 1 + floor(2 x^2 fs), step = peak / A.
void VolEg::startAttack() noexcept {
    attackLeft = rampSamples(2.0, model.param(Param::VolEgAttack), sampleRateOf(model));
    attackStep = peak / attackLeft;
    stage = EgStage::Attack;
}

// Audio thread. H = trunc(2 x^2 fs).
void VolEg::startHold() noexcept {
    const double x = model.param(Param::VolEgHold);
    holdLeft = holdSamples(2.0 * x * x * sampleRateOf(model));
    stage = EgStage::Hold;
}

// Audio thread. D = 1 + floor(2 x^2 fs), step = (S - 1) peak / D.
void VolEg::startDecay() noexcept {
    decayLeft = rampSamples(2.0, model.param(Param::VolEgDecay), sampleRateOf(model));
    decayStep = (model.param(Param::VolEgSustain) - 1.0) * peak / decayLeft;
    stage = EgStage::Decay;
}

// Audio thread. R = 1 + floor(8 x^2 fs); each sample the previous one times
// (threshold / level)^(1/R), so the level reaches the threshold after R samples. A level already
// below the threshold ends the voice at the release frame.
void VolEg::startRelease() noexcept {
    if (level < kSilenceThreshold) {
        stage = EgStage::Idle;
        releasePending = false;
        renderEnd = positionInBlock();
        return;
    }
    releaseLeft = rampSamples(8.0, model.param(Param::VolEgRelease), sampleRateOf(model));
    releaseStep = std::pow(kSilenceThreshold / level, 1.0 / releaseLeft);
    stage = EgStage::Release;
}

// Audio thread.
void VolEg::runRelease() noexcept {
    if (releaseLeft > blockLeft) {
        writeExponential(blockLeft, releaseStep);
        releaseLeft -= blockLeft;
        blockLeft = 0;
        return;
    }
    renderEnd += releaseLeft - blockLeft;
    writeExponential(releaseLeft, releaseStep);
    blockLeft -= releaseLeft;
    releaseLeft = 0;
    stage = EgStage::Idle;
    releasePending = false;
}

// Audio thread.
BlockRange VolEg::render(double* out, int count) noexcept {
    if (stage == EgStage::Idle) {
        return BlockRange{0, 0};
    }
    const int start = (stage == EgStage::Waiting) ? std::clamp(startOffset, 0, count) : 0;
    renderEnd = count;
    runStages(out, count);
    return BlockRange{start, std::max(start, renderEnd)};
}

}  // namespace Audio
