// A master LFO (Master LFO 1 or 2): one free-running oscillator of amplitude 1 shared by all
// voices; its phase starts with the engine and is never reset.
#pragma once

#include "audio/Lfo.h"

class SynthModel;

namespace Audio {

class MasterLfo : public Lfo {
public:
    MasterLfo(const SynthModel& model, int lfoNumber) noexcept
        : model(model), lfoNumber(lfoNumber) {}

    // This block's frequency in Hz from "Master-LFO1 Speed" / "Master-LFO2 Speed". Audio thread.
    double rateHz() const noexcept;

    // Runs count samples on without output, for a block in which no route reads the LFO.
    // Audio thread.
    void advance(int count) noexcept;

    void renderBlock(double* out, int count) noexcept override;
    void renderSine(double* out, int count) noexcept override;
    void renderSaw(double* out, int count) noexcept override;
    void renderSquare(double* out, int count) noexcept override;
    void renderTriangle(double* out, int count) noexcept override;

private:
    static constexpr double kAmplitude = 1.0;

    const SynthModel& model;
    int lfoNumber;       // 0 = Master LFO 1, 1 = Master LFO 2
    double phase = 0.0;  // radians (sine) or samples (other waveforms)
};

}  // namespace Audio
