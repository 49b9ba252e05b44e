/*
 * Measures audio block by block and reports loudness, peaks and stereo figures at the end. Each
 * block goes interleaved to a libebur128 state while plain sums are kept beside it; stereo input
 * also feeds a second state with the mono sum. finish() derives all figures from these totals, and
 * formatLoudness() lays them out as text.
 */
#include "host/io/Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "host/core/HostError.h"

namespace Host {

namespace {

constexpr int kModes = EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK;

// Takes a ratio of powers; for a ratio of amplitudes the result must be doubled. Zero gives minus
// infinity, the mark for silence throughout.
double decibels(double ratio) {
    if (ratio <= 0.0) {
        return -std::numeric_limits<double>::infinity();
    }
    return 10.0 * std::log10(ratio);
}

// The caller owns the returned state and must hand it to a pointer with States::Deleter.
ebur128_state* open(int channels, int rate) {
    ebur128_state* state =
        ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate), kModes);
    if (state == nullptr) {
        throw HostError("loudness: cannot measure " + std::to_string(channels) + " channels at " +
                        std::to_string(rate) + " Hz");
    }
    return state;
}

// A failed query is reported like silence.
double integrated(ebur128_state* state) {
    double value = 0.0;
    if (ebur128_loudness_global(state, &value) != EBUR128_SUCCESS) {
        return -std::numeric_limits<double>::infinity();
    }
    return value;
}

// "-16.2", "-inf" for silence.
std::string number(double value, int decimals) {
    // C lets printf write infinity as "inf" or "infinity", so the spelling is fixed here.
    if (std::isinf(value)) {
        return value < 0.0 ? "-inf" : "inf";
    }
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

struct LoudnessMeter::States {
    struct Deleter {
        void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
    };
    std::unique_ptr<ebur128_state, Deleter> main;  // the signal as it is
    std::unique_ptr<ebur128_state, Deleter> mono;  // (L+R)/2 in both channels, for the mono loss
};

LoudnessMeter::LoudnessMeter(int channels, int sampleRate)
    : channelCount(channels), rate(sampleRate) {
    // Runs before open(), whose casts to unsigned would turn negative values into huge ones.
    if (channels < 1 || channels > 64 || sampleRate < 8000 || sampleRate > 2822400) {
        throw HostError("loudness: cannot measure " + std::to_string(channels) + " channels at " +
                        std::to_string(sampleRate) + " Hz");
    }
    states = std::make_unique<States>();
    states->main.reset(open(channels, sampleRate));
    if (channels == 2) {
        states->mono.reset(open(2, sampleRate));
    }
    sums.assign(static_cast<std::size_t>(channels), 0.0);
    energies.assign(static_cast<std::size_t>(channels), 0.0);
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add(const float* const* channels, int frames) {
    if (frames <= 0) {
        return;
    }
    const auto n = static_cast<std::size_t>(frames);
    const auto c = static_cast<std::size_t>(channelCount);
    // Interleaved: with two channels, sample 3 of the right one lands at index 3 * 2 + 1 = 7.
    scratch.resize(n * c);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < c; ++k) {
            const float x = channels[k][i];
            scratch[i * c + k] = x;
            sums[k] += x;
            // The cast makes the product a double, so small samples do not lose precision before
            // they are summed.
            energies[k] += static_cast<double>(x) * x;
        }
    }
    ebur128_add_frames_float(states->main.get(), scratch.data(), n);
    // Reuses scratch, so it must come after the main state has taken the block. Only stereo gets
    // here, so the buffer holds exactly 2 * n samples.
    if (states->mono) {
        for (std::size_t i = 0; i < n; ++i) {
            const double l = channels[0][i];
            const double r = channels[1][i];
            const double mid = 0.5 * (l + r);
            const double side = 0.5 * (l - r);
            midEnergy += mid * mid;
            sideEnergy += side * side;
            products += l * r;
            scratch[2 * i] = static_cast<float>(mid);
            scratch[2 * i + 1] = static_cast<float>(mid);
        }
        ebur128_add_frames_float(states->mono.get(), scratch.data(), n);
    }
    frameCount += n;
}

LoudnessFigures LoudnessMeter::finish() const {
    LoudnessFigures figures;
    figures.seconds = static_cast<double>(frameCount) / rate;
    figures.integratedLufs = integrated(states->main.get());
    if (ebur128_loudness_range(states->main.get(), &figures.rangeLu) != EBUR128_SUCCESS) {
        figures.rangeLu = 0.0;
    }
    // Lets the first channel's peak win the max below, even when all channels are silent.
    figures.truePeakDb = -std::numeric_limits<double>::infinity();
    for (int k = 0; k < channelCount; ++k) {
        double peak = 0.0;
        const auto channel = static_cast<unsigned>(k);
        if (ebur128_true_peak(states->main.get(), channel, &peak) != EBUR128_SUCCESS) {
            peak = 0.0;
        }
        ChannelFigures one;
        // The peak is an amplitude, hence the doubling: 0.5 gives 2 * -3.01, about -6.02 dB.
        one.truePeakDb = 2.0 * decibels(peak);
        // The mean of all samples; with no frames the division would give NaN.
        one.dc = frameCount == 0 ? 0.0 : sums[k] / static_cast<double>(frameCount);
        figures.truePeakDb = std::max(figures.truePeakDb, one.truePeakDb);
        figures.channels.push_back(one);
    }
    if (states->mono) {
        const double monoLufs = integrated(states->mono.get());
        // Two infinities would subtract to NaN, so silence counts as no loss. When only the mono
        // sum is silent, as with opposite channels, the loss is infinite.
        const bool bothSilent = std::isinf(monoLufs) && std::isinf(figures.integratedLufs);
        figures.monoLossDb = bothSilent ? 0.0 : figures.integratedLufs - monoLufs;
        figures.sideToMidDb = midEnergy > 0.0 ? decibels(sideEnergy / midEnergy)
                                              : (sideEnergy > 0.0 ? 0.0 : decibels(0.0));
        // Equal channels give 1 and opposite ones -1, since products is then minus the energy of
        // either. With a silent channel the norm is 0 and the result is set to 1. Any DC offset is
        // part of the sums.
        const double norm = std::sqrt(energies[0] * energies[1]);
        figures.correlation = norm > 0.0 ? products / norm : 1.0;
    }
    return figures;
}

std::string formatLoudness(const LoudnessFigures& figures) {
    std::string text;
    auto line = [&text](const std::string& label, const std::string& value) {
        std::string padded = label;
        // Pads labels to 22 columns; the max keeps a longer label from being cut.
        padded.resize(std::max<std::size_t>(padded.size(), 22), ' ');
        text += padded + value + "\n";
    };
    line("integrated loudness", number(figures.integratedLufs, 1) + " LUFS");
    line("loudness range", number(figures.rangeLu, 1) + " LU");
    line("true peak", number(figures.truePeakDb, 1) + " dBTP");
    const bool stereo = figures.channels.size() == 2;
    for (std::size_t k = 0; k < figures.channels.size(); ++k) {
        const std::string name =
            stereo ? (k == 0 ? "left" : "right") : "channel " + std::to_string(k + 1);
        // DC is a fraction of full scale, so 0.0005 prints as 500.0 ppm.
        line("  " + name, "true peak " + number(figures.channels[k].truePeakDb, 1) + " dBTP, DC " +
                              number(figures.channels[k].dc * 1e6, 1) + " ppm");
    }
    if (stereo) {
        line("side to mid", number(figures.sideToMidDb, 1) + " dB");
        line("correlation", number(figures.correlation, 2));
        line("mono sum loss", number(figures.monoLossDb, 1) + " dB");
    }
    line("length", number(figures.seconds, 2) + " s");
    return text;
}

}  // namespace Host
