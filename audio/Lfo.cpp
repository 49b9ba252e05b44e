#include "audio/Lfo.h"

#include <algorithm>
#include <cmath>

#include "audio/VecMath.h"

namespace Audio {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// The sine phase is brought back by whole turns once it passes this many radians, so that very
// long runs keep the resolution of the phase step; the wrap is far beyond any note's first cycles.
constexpr double kSineWrap = kTwoPi * 65536.0;
// Longest period in samples a sample-counting waveform runs with.
constexpr double kMaxPeriod = 1073741824.0;

// A period in samples of at least one sample, so that no waveform divides by zero.
double periodOf(double samples) noexcept {
    const double period = std::trunc(samples);
    if (!(period >= 1.0)) {
        return 1.0;
    }
    return std::min(period, kMaxPeriod);
}

}  // namespace

// Any thread.
double Lfo::speedToHz(double speed) noexcept { return Math::exp2(16.0 * speed) * kLfoBaseHz; }

// Any thread.
double Lfo::usableRate(double rate) noexcept {
    return (std::isfinite(rate) && rate > 0.0) ? rate : kLfoBaseHz;
}

// Audio thread.
void Lfo::renderType(int type, double* out, int count) noexcept {
    switch (static_cast<LfoType>(std::clamp(type, 0, kNumLfoTypes - 1))) {
    case LfoType::Sine:
        renderSine(out, count);
        break;
    case LfoType::Saw:
        renderSaw(out, count);
        break;
    case LfoType::Square:
        renderSquare(out, count);
        break;
    case LfoType::Triangle:
        renderTriangle(out, count);
        break;
    case LfoType::Off:
        std::fill(out, out + std::max(0, count), 0.0);
        break;
    }
}

// Audio thread. The same phase arithmetic as the waveforms below, step for step.
void Lfo::advanceType(int type, int count, double& phase, double rate, double fs,
                      BlockShare* share) noexcept {
    const LfoType waveform = static_cast<LfoType>(std::clamp(type, 0, kNumLfoTypes - 1));
    if (waveform == LfoType::Off || count <= 0) {
        return;
    }
    double p = phase;
    if (waveform == LfoType::Sine) {
        const double increment = rate * kTwoPi / fs;
        const BlockShare::Sines* earlier =
            share != nullptr ? share->findSines(p, increment, count, false) : nullptr;
        if (earlier != nullptr) {
            p = earlier->endPhase;
        } else {
            for (int i = 0; i < count; ++i) {
                p += increment;
            }
            if (share != nullptr) {
                share->addSines({phase, increment, count, nullptr, p});
            }
        }
        if (p >= kSineWrap) {
            p = std::fmod(p, kTwoPi);
        }
    } else {
        const double period =
            waveform == LfoType::Saw ? periodOf(1.0 / (rate / fs)) : periodOf(fs / rate);
        if (p >= 0.0 && p < kMaxPeriod && p == std::floor(p)) {
            // A whole-sample phase counts 0..P-1: after the first step (which restarts a
            // phase at or beyond a shorter period) the count is a remainder, exactly.
            double first = p + 1.0;
            if (first >= period) {
                first = 0.0;
            }
            // Within one period the remainder is the count itself.
            const double whole = first + (count - 1);
            p = whole < period ? whole : std::fmod(whole, period);
        } else {
            for (int i = 0; i < count; ++i) {
                p += 1.0;
                if (p >= period) {
                    p = 0.0;
                }
            }
        }
    }
    phase = p;
}

// Audio thread.
void Lfo::sineWave(double* out, int count, double& phase, double a, double rate, double fs,
                   BlockShare* share, double* sines) noexcept {
    const double increment = rate * kTwoPi / fs;
    double p = phase;
    if (share != nullptr && sines != nullptr && count > 0) {
        const BlockShare::Sines* earlier = share->findSines(p, increment, count, true);
        const double* values = sines;
        if (earlier != nullptr) {
            values = earlier->values;
            p = earlier->endPhase;
        } else {
            for (int i = 0; i < count; ++i) {
                sines[i] = p;
                p += increment;
            }
            Math::sinArray(sines, sines, count);
            share->addSines({phase, increment, count, sines, p});
        }
        for (int i = 0; i < count; ++i) {
            out[i] = a * values[i];
        }
        if (p >= kSineWrap) {
            p = std::fmod(p, kTwoPi);
        }
        phase = p;
        return;
    }
    // The phases first (a serial chain), then their sines side by side.
    for (int i = 0; i < count; ++i) {
        out[i] = p;
        p += increment;
    }
    Math::sinArray(out, out, std::max(0, count));
    for (int i = 0; i < count; ++i) {
        out[i] *= a;
    }
    if (p >= kSineWrap) {
        p = std::fmod(p, kTwoPi);
    }
    phase = p;
}

// Audio thread. The phase advances before the value is taken.
void Lfo::sawWave(double* out, int count, double& phase, double a, double rate,
                  double fs) noexcept {
    const double period = periodOf(1.0 / (rate / fs));
    const double slope = 2.0 * a * rate / fs;
    double p = phase;
    for (int i = 0; i < count; ++i) {
        p += 1.0;
        if (p >= period) {
            p = 0.0;
        }
        out[i] = slope * p - a;
    }
    phase = p;
}

// Audio thread.
void Lfo::squareWave(double* out, int count, double& phase, double a, double rate,
                     double fs) noexcept {
    const double period = periodOf(fs / rate);
    const double half = std::floor(period / 2.0);  // P div 2
    double p = phase;
    for (int i = 0; i < count; ++i) {
        p += 1.0;
        if (p >= period) {
            p = 0.0;
        }
        out[i] = (half > p) ? -a : a;
    }
    phase = p;
}

// Audio thread. Rises from 0 to a at a quarter period, falls to -a at three quarters, then
// returns toward 0. Periods under 4 samples leave +-a, as the integer quarter dictates.
void Lfo::triangleWave(double* out, int count, double& phase, double a, double rate,
                       double fs) noexcept {
    const double period = periodOf(fs / rate);
    const double quarter = std::floor(period / 4.0);  // P div 4
    const double threeQuarters = 3.0 * quarter;
    const double slope = 4.0 * a * rate / fs;
    const double twoA = 2.0 * a;
    const double fourA = 4.0 * a;
    double p = phase;
    for (int i = 0; i < count; ++i) {
        p += 1.0;
        if (p >= period) {
            p = 0.0;
        }
        double w = slope * p;
        if (p >= quarter) {
            w = (p < threeQuarters) ? twoA - w : w - fourA;
        }
        out[i] = w;
    }
    phase = p;
}

}  // namespace Audio
