#include "audio/filters/Chamberlin12dB.h"

#include <cmath>

namespace Audio {

namespace {

constexpr double kOctaves = 8.0;                         // cutoff 0..1 spans eight octaves
constexpr double kTwoPiThirty = 188.49555921538757;      // 2 pi * 30 Hz, radians per second
constexpr double kResonanceTop = static_cast<double>(0.99f);  // above it the damping is fixed
constexpr double kMinDamping = static_cast<double>(0.01f);    // damping at full resonance
constexpr double kClampMargin = static_cast<double>(0.01f);   // distance kept below 2 - q

}  // namespace

double Chamberlin12dB::omegaFor(double cutoff, double sampleRate) noexcept {
    return std::exp2(kOctaves * clampUnit(cutoff)) * kTwoPiThirty / sampleRate;
}

double Chamberlin12dB::dampingFor(double resonance) noexcept {
    const double r = clampUnit(resonance);
    return r > kResonanceTop ? kMinDamping : 1.0 - r;
}

double Chamberlin12dB::clampFrequency(double f, double q) noexcept {
    // The loop is stable for 0 <= f < 2 - q. A negative f (omega past pi, which happens only
    // below 15360 Hz) would make it grow without bound, so it stops at 0.
    if (f >= 2.0 - q) {
        return 2.0 - q - kClampMargin;
    }
    return f > 0.0 ? f : 0.0;
}

Chamberlin12dB::Coefficients Chamberlin12dB::coefficients(double cutoff, double resonance,
                                                          double sampleRate) noexcept {
    const double omega = omegaFor(cutoff, sampleRate);
    const double q = dampingFor(resonance);
    return {omega, clampFrequency(2.0 * std::sin(omega), q), q};
}

void Chamberlin12dB::reset() noexcept {
    for (Channel& channel : channels) {
        channel.low = 0.0;
        channel.band = 0.0;
    }
}

// The recursion over one block; coefficientsAt(i) gives the coefficients of sample i.
// Audio thread.
template <Chamberlin12dB::Node out, typename CoefficientsAt>
void Chamberlin12dB::run(double* left, double* right, int count,
                         CoefficientsAt coefficientsAt) noexcept {
    Channel l = channels[0];
    Channel r = channels[1];
    Coefficients k = coefs;
    const auto step = [](Channel& s, double x, double f, double q) noexcept {
        s.low = s.low + f * s.band;
        s.high = x - s.low - q * s.band + kAntiDenormal;
        s.band = s.band + f * s.high;
        if constexpr (out == Node::Low) {
            return s.low;
        } else if constexpr (out == Node::High) {
            return s.high;
        } else if constexpr (out == Node::Band) {
            return s.band;
        } else if constexpr (out == Node::Peak) {
            return s.low - s.high;
        } else {
            return s.low + s.high;
        }
    };
    for (int i = 0; i < count; ++i) {
        k = coefficientsAt(i);
        left[i] = step(l, left[i], k.f, k.q);
        right[i] = step(r, right[i], k.f, k.q);
    }
    channels[0] = l;
    channels[1] = r;
    coefs = k;
}

// Picks the recursion of this leaf's output node once per block. Audio thread.
template <typename CoefficientsAt>
void Chamberlin12dB::dispatch(double* left, double* right, int count,
                              CoefficientsAt coefficientsAt) noexcept {
    switch (node) {
        case Node::Low: run<Node::Low>(left, right, count, coefficientsAt); break;
        case Node::High: run<Node::High>(left, right, count, coefficientsAt); break;
        case Node::Band: run<Node::Band>(left, right, count, coefficientsAt); break;
        case Node::Peak: run<Node::Peak>(left, right, count, coefficientsAt); break;
        case Node::Notch: run<Node::Notch>(left, right, count, coefficientsAt); break;
    }
}

void Chamberlin12dB::process(double* left, double* right, int count, double cutoff,
                             double resonance) noexcept {
    if (count <= 0) {
        return;
    }
    const Coefficients k = coefficients(cutoff, resonance, sampleRate());
    dispatch(left, right, count, [k](int) noexcept { return k; });
}

void Chamberlin12dB::processCutoffMod(double* left, double* right, int count,
                                      const double* cutoff, double resonance) noexcept {
    if (count <= 0) {
        return;
    }
    const double fs = sampleRate();
    const double q = dampingFor(resonance);
    dispatch(left, right, count, [fs, q, cutoff](int i) noexcept {
        const double omega = omegaFor(cutoff[i], fs);
        return Coefficients{omega, clampFrequency(2.0 * std::sin(omega), q), q};
    });
}

void Chamberlin12dB::processResonanceMod(double* left, double* right, int count, double cutoff,
                                         const double* resonance) noexcept {
    if (count <= 0) {
        return;
    }
    // omega is fixed for the block, so 2 sin(omega) is too; each sample clamps a fresh copy of
    // it against its own q, so a clamp never carries over to the next sample.
    const double omega = omegaFor(cutoff, sampleRate());
    const double unclamped = 2.0 * std::sin(omega);
    dispatch(left, right, count, [omega, unclamped, resonance](int i) noexcept {
        const double q = dampingFor(resonance[i]);
        return Coefficients{omega, clampFrequency(unclamped, q), q};
    });
}

void Chamberlin12dB::processBothMod(double* left, double* right, int count, const double* cutoff,
                                    const double* resonance) noexcept {
    if (count <= 0) {
        return;
    }
    const double fs = sampleRate();
    dispatch(left, right, count, [fs, cutoff, resonance](int i) noexcept {
        return coefficients(cutoff[i], resonance[i], fs);
    });
}

}  // namespace Audio
