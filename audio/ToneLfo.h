// A voice LFO (LFO 1 or LFO 2): restarted by every note, scaled by the note's velocity map, and
// able to follow the note's own frequency at the top of its speed range.
#pragma once

#include "audio/Lfo.h"

class SynthModel;

namespace Audio {

// Speeds above 126/127 (as a single-precision value) play at the note's frequency ("Note").
constexpr double kNoteSpeedThreshold = static_cast<double>(126.0f / 127.0f);

class ToneLfo : public Lfo {
public:
    ToneLfo(const SynthModel& model, int lfoNumber) noexcept : model(model), lfoNumber(lfoNumber) {}

    // Note start: phase 0, the note whose frequency "Note" follows, and the amplitude.
    // Audio thread.
    void start(int noteNumber, double amplitude) noexcept;

    // This block's frequency in Hz from "LFO1 Speed" / "LFO2 Speed". Audio thread.
    double rateHz() const noexcept;
    double amplitude() const noexcept { return depth; }

    // Runs count samples on without output, for a block in which no route reads the LFO.
    // Audio thread.
    void advance(int count, BlockShare* share = nullptr) noexcept;

    void renderBlock(double* out, int count) noexcept override;
    // The next renderBlock shares its sines through `share` (nullptr: not), keeping them in
    // `sines` (kMaxBlock doubles). Audio thread.
    void shareSines(BlockShare* with, double* sines) noexcept {
        share = with;
        sineScratch = sines;
    }
    void renderSine(double* out, int count) noexcept override;
    void renderSaw(double* out, int count) noexcept override;
    void renderSquare(double* out, int count) noexcept override;
    void renderTriangle(double* out, int count) noexcept override;

private:
    const SynthModel& model;
    int lfoNumber;                  // 0 = LFO 1, 1 = LFO 2
    double phase = 0.0;             // radians (sine) or samples (other waveforms)
    int note = 0;                   // MIDI note of the voice
    double depth = 0.0;             // amplitude: the velocity-map value of the note
    BlockShare* share = nullptr;    // where the next sine block is shared, if anywhere
    double* sineScratch = nullptr;  // where its sines are kept
};

}  // namespace Audio
