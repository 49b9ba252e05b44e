#include "audio/Eg.h"

#include <algorithm>

#include "audio/SampleRate.h"
#include "model/SynthModel.h"

namespace Audio {

namespace {

// EG 1 and EG 2 alternate stage by stage in the parameter table.
Param egParam(Param eg1Param, int egNumber) noexcept { return paramAt(index(eg1Param) + egNumber); }

}  // namespace

// Audio thread. A = 1 + floor(2 x^2 fs), step = peak / A.
void Eg::startAttack() noexcept {
    const double x = model.param(egParam(Param::Eg1Attack, egNumber));
    attackLeft = rampSamples(2.0, x, sampleRateOf(model));
    attackStep = peak / attackLeft;
    stage = EgStage::Attack;
}

// Audio thread. H = trunc(2 x fs): linear in x, unlike the Vol-EG.
void Eg::startHold() noexcept {
    const double x = model.param(egParam(Param::Eg1Hold, egNumber));
    holdLeft = holdSamples(2.0 * x * sampleRateOf(model));
    stage = EgStage::Hold;
}

// Audio thread. D = 1 + floor(2 x^2 fs), step = (S - 1) peak / D.
void Eg::startDecay() noexcept {
    const double x = model.param(egParam(Param::Eg1Decay, egNumber));
    const double sustain = model.param(egParam(Param::Eg1Sustain, egNumber));
    decayLeft = rampSamples(2.0, x, sampleRateOf(model));
    decayStep = (sustain - 1.0) * peak / decayLeft;
    stage = EgStage::Decay;
}

// Audio thread. R = 1 + floor(8 x^2 fs), step = -level / R from the level reached.
void Eg::startRelease() noexcept {
    if (level < kSilenceThreshold) {
        stage = EgStage::Idle;
        releasePending = false;
        return;
    }
    const double x = model.param(egParam(Param::Eg1Release, egNumber));
    releaseLeft = rampSamples(8.0, x, sampleRateOf(model));
    releaseStep = -level / releaseLeft;
    stage = EgStage::Release;
}

// Audio thread.
void Eg::runRelease() noexcept {
    if (releaseLeft > blockLeft) {
        writeRamp(blockLeft, releaseStep);
        releaseLeft -= blockLeft;
        blockLeft = 0;
        return;
    }
    writeRamp(releaseLeft, releaseStep);
    blockLeft -= releaseLeft;
    releaseLeft = 0;
    stage = EgStage::Idle;
    releasePending = false;
}

// Audio thread.
void Eg::render(double* out, int count) noexcept {
    runStages(out, count);
    if (stage == EgStage::Idle && out != nullptr) {
        std::fill(out, out + count, 0.0);
    }
}

}  // namespace Audio
