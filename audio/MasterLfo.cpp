/*
 * Joins one master LFO to the model: type, speed and sample rate are read afresh on each call, so
 * only the phase carries over between blocks. A block needs either renderBlock or advance, not
 * both, because they work on the same phase.
 */
#include "audio/MasterLfo.h"

#include "audio/SampleRate.h"
#include "model/SynthModel.h"

namespace Audio {

// Audio thread.
double MasterLfo::rateHz() const noexcept {
    // Adding lfoNumber to the LFO 1 index reaches the right parameter only while the two speeds
    // stay adjacent in Param.
    return usableRate(rateOfSpeed(model.param(paramAt(index(Param::MasterLfo1Speed) + lfoNumber))));
}

// Audio thread.
void MasterLfo::advance(int count) noexcept {
    advanceType(model.readChoice(index(Param::MasterLfo1Type) + lfoNumber), count, phase, rateHz(),
                sampleRateOf(model));
}

// Audio thread.
void MasterLfo::renderBlock(double* out, int count) noexcept {
    renderType(model.readChoice(index(Param::MasterLfo1Type) + lfoNumber), out, count);
}

// Audio thread.
void MasterLfo::renderSine(double* out, int count) noexcept {
    sineWave(out, count, phase, kAmplitude, rateHz(), sampleRateOf(model));
}

// Audio thread.
void MasterLfo::renderSaw(double* out, int count) noexcept {
    sawWave(out, count, phase, kAmplitude, rateHz(), sampleRateOf(model));
}

// Audio thread.
void MasterLfo::renderSquare(double* out, int count) noexcept {
    squareWave(out, count, phase, kAmplitude, rateHz(), sampleRateOf(model));
}

// Audio thread.
void MasterLfo::renderTriangle(double* out, int count) noexcept {
    triangleWave(out, count, phase, kAmplitude, rateHz(), sampleRateOf(model));
}

}  // namespace Audio
