/*
 * Carries one LFO's phase, note and depth from block to block. After start sets them, renderBlock
 * and advance each read the type choice from the model, while the waveform functions take rate and
 * sample rate afresh, so a changed parameter acts from the next call.
 */
#include "audio/ToneLfo.h"

#include <algorithm>
#include <cmath>

#include "audio/SampleRate.h"
#include "model/SynthModel.h"

namespace Audio {

// Audio thread.
void ToneLfo::start(int noteNumber, double amplitude) noexcept {
    phase = 0.0;
    note = std::clamp(noteNumber, 0, kNumNotes - 1);
    // A NaN or infinite amplitude becomes 0, so it can't spread into the output as a factor.
    depth = std::isfinite(amplitude) ? amplitude : 0.0;
}

// Audio thread.
double ToneLfo::rateHz() const noexcept {
    const double speed = model.param(paramAt(index(Param::Lfo1Speed) + lfoNumber));
    // Strictly above: a speed of exactly 126/127 still goes through rateOfSpeed, while 1.0 follows
    // the note.
    const double rate =
        (speed > kNoteSpeedThreshold) ? model.readNoteFrequency(note) : rateOfSpeed(speed);
    return usableRate(rate);
}

// Audio thread.
void ToneLfo::advance(int count, BlockShare* share) noexcept {
    advanceType(model.readChoice(index(Param::Lfo1Type) + lfoNumber), count, phase, rateHz(),
                sampleRateOf(model), share);
}

// Audio thread.
void ToneLfo::renderBlock(double* out, int count) noexcept {
    renderType(model.readChoice(index(Param::Lfo1Type) + lfoNumber), out, count);
}

// Audio thread.
void ToneLfo::renderSine(double* out, int count) noexcept {
    sineWave(out, count, phase, depth, rateHz(), sampleRateOf(model), share, sineScratch);
}

// Audio thread.
void ToneLfo::renderSaw(double* out, int count) noexcept {
    sawWave(out, count, phase, depth, rateHz(), sampleRateOf(model));
}

// Audio thread.
void ToneLfo::renderSquare(double* out, int count) noexcept {
    squareWave(out, count, phase, depth, rateHz(), sampleRateOf(model));
}

// Audio thread.
void ToneLfo::renderTriangle(double* out, int count) noexcept {
    triangleWave(out, count, phase, depth, rateHz(), sampleRateOf(model));
}

}  // namespace Audio
