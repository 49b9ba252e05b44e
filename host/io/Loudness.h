// Loudness figures of rendered audio after ITU-R BS.1770 / EBU R128, measured with libebur128:
// integrated loudness, loudness range, true peak and DC per channel, and for two channels how
// wide the image is and what summing it to mono costs. Builds where libebur128 is found
// (VORNALUX_HAVE_LOUDNESS); the Windows builds go without it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Host {

struct ChannelFigures {
    double truePeakDb = 0.0;  // dBTP, 4x oversampled peak
    double dc = 0.0;          // mean sample value, full scale 1
};

struct LoudnessFigures {
    double integratedLufs = 0.0;  // gated integrated loudness; -inf for silence
    double rangeLu = 0.0;         // loudness range (EBU Tech 3342)
    double truePeakDb = 0.0;      // the highest channel's true peak
    std::vector<ChannelFigures> channels;
    // Two channels only, else 0:
    double monoLossDb = 0.0;   // integrated loudness of the pair minus that of (L+R)/2 in both
    double sideToMidDb = 0.0;  // energy of (L-R)/2 over (L+R)/2; -inf for an exactly mono pair
    double correlation = 1.0;  // of L and R, 1 mono, 0 unrelated, -1 opposite
    double seconds = 0.0;
};

// Measures one signal block by block. Any thread; not for the audio thread (it allocates).
class LoudnessMeter {
public:
    // Throws HostError when the channel count or rate is not one libebur128 takes.
    LoudnessMeter(int channels, int sampleRate);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    // channels holds one array of `frames` samples per channel.
    void add(const float* const* channels, int frames);
    LoudnessFigures finish() const;

private:
    struct States;  // libebur128's: the signal as it is, and (L+R)/2 in both channels

    int channelCount;
    int rate;
    std::unique_ptr<States> states;
    std::vector<double> sums;      // per channel, for the DC
    double midEnergy = 0.0;        // sum of ((L+R)/2)^2
    double sideEnergy = 0.0;       // sum of ((L-R)/2)^2
    double products = 0.0;         // sum of L*R
    std::vector<double> energies;  // per channel, sum of x^2
    std::size_t frameCount = 0;
    std::vector<float> scratch;  // interleaved block for libebur128
};

// The figures as lines of text for a person: "integrated loudness   -16.2 LUFS" and so on.
std::string formatLoudness(const LoudnessFigures& figures);

}  // namespace Host
