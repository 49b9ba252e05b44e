// Low-frequency oscillators: the common interface of the voice LFOs and the master LFOs, and the
// four waveforms they share.
#pragma once

#include "audio/BlockShare.h"
#include "audio/Processor.h"

namespace Audio {

// An LFO's waveform as the model holds it (menu separators not counted).
enum class LfoType : int {
    Off = 0,
    Sine = 1,
    Saw = 2,
    Square = 3,
    Triangle = 4,
};
constexpr int kNumLfoTypes = 5;

// Lowest rate an LFO runs at: the 0.1 Hz of speed 0 (the single-precision 0.1).
constexpr double kLfoBaseHz = static_cast<double>(0.1f);

class Lfo : public Processor {
public:
    // Each fills out[0..count) from the LFO's running phase. Audio thread.
    virtual void renderBlock(double* out, int count) noexcept = 0;
    virtual void renderSine(double* out, int count) noexcept = 0;
    virtual void renderSaw(double* out, int count) noexcept = 0;
    virtual void renderSquare(double* out, int count) noexcept = 0;
    virtual void renderTriangle(double* out, int count) noexcept = 0;

    // 2^(16 x) * 0.1 Hz for a speed parameter x in 0..1.
    static double speedToHz(double speed) noexcept;
    // The same, worked out again only when the speed differs from the last call's.
    double rateOfSpeed(double speed) const noexcept {
        if (!(speed == lastSpeed)) {
            lastSpeed = speed;
            lastRate = speedToHz(speed);
        }
        return lastRate;
    }

protected:
    mutable double lastSpeed = -1.0;  // rateOfSpeed's last speed (none at first) and rate
    mutable double lastRate = 0.0;

    // Calls the waveform of `type` (a choice, limited to the known types); "off" writes zeros.
    // Audio thread.
    void renderType(int type, double* out, int count) noexcept;

    // The waveforms, for amplitude a, a rate in Hz and the sample rate fs; `phase` is radians
    // for the sine and a sample count for the others. Audio thread.
    // Sine: out = a sin(phase), then phase += rate 2 pi / fs.
    // With a share and a scratch array, the sines are kept in `sines` for later voices of the
    // group, or copied from an earlier voice's with the same phase chain.
    static void sineWave(double* out, int count, double& phase, double a, double rate, double fs,
                         BlockShare* share = nullptr, double* sines = nullptr) noexcept;
    // Saw: P = trunc(1 / (rate / fs)); phase += 1, back to 0 at P; out = 2 a rate / fs * phase - a.
    static void sawWave(double* out, int count, double& phase, double a, double rate,
                        double fs) noexcept;
    // Square: P = trunc(fs / rate); out = -a while phase < P div 2, else +a.
    static void squareWave(double* out, int count, double& phase, double a, double rate,
                           double fs) noexcept;
    // Triangle: P = trunc(fs / rate), q = P div 4, w = 4 a rate / fs * phase, folded at q, 3q.
    static void triangleWave(double* out, int count, double& phase, double a, double rate,
                             double fs) noexcept;

    // Moves the phase of `type` on by count samples exactly as rendering would, without
    // producing values (for a block in which nothing reads the LFO). Audio thread.
    // A sine's phase chain is taken from `share` when an earlier voice ran the same one.
    static void advanceType(int type, int count, double& phase, double rate, double fs,
                            BlockShare* share = nullptr) noexcept;

    // A rate that is not a positive finite number runs at the base rate.
    static double usableRate(double rate) noexcept;
};

}  // namespace Audio
