// The voice manager: 32 voices taken first-free without stealing, two master LFOs, and the
// block rendering that mixes the busy voices into a stereo pair.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <utility>

#include "audio/MasterLfo.h"
#include "audio/Tone.h"
#include "audio/ToneBuffers.h"

class SynthModel;

class ToneEngine {
public:
    static constexpr int kNumTones = 32;
    static constexpr int kNumMasterLfos = 2;

    // Creates every voice and buffer; nothing is allocated afterwards.
    explicit ToneEngine(SynthModel& model);
    ~ToneEngine();
    ToneEngine(const ToneEngine&) = delete;
    ToneEngine& operator=(const ToneEngine&) = delete;

    // Events of the next block, applied in call order; offsets are frames of that block (limited
    // to 0..4095). Audio thread.
    // Starts the note on the first free voice; ignored when none is free.
    void noteOn(int note, int velocity, int offset) noexcept;
    // Releases the first voice playing `note` that is sounding and not yet released.
    void noteOff(int note, int offset) noexcept;
    // Releases every sounding voice not yet released.
    void allNotesOff(int offset) noexcept;

    // Overwrites frames samples of both outputs (1..4096; more are limited to 4096, 0 or less
    // writes nothing). Audio thread.
    void render(double* outLeft, double* outRight, int frames) noexcept;

    const Tone& tone(int i) const noexcept { return tones[i]; }
    int busyTones() const noexcept;
    // The scratch buffers as the last voice rendered left them (for inspection).
    const Audio::ToneBuffers& scratch() const noexcept { return buffers->lanes[lastLane].tone; }

private:
    // Voices render in groups of up to this many (as many as the kernels' filter runs take),
    // each in a lane of scratch buffers of its own, so that their filters run side by side.
    static constexpr int kLanes = Audio::kMaxFilterLanes;

    // One voice's scratch buffers in a group. The padding staggers the lanes: with a stride of
    // a whole number of 4 KiB pages the same sample of every lane would fall into one cache set,
    // and the lanes' filters would evict each other's data.
    struct Lane {
        Audio::ToneBuffers tone;
        char stagger[9 * 64];
    };

    struct Buffers {
        alignas(64) double masterLfo[kNumMasterLfos][Audio::kMaxBlock];  // from frame 0
        alignas(64) double osc[Audio::kMaxBlock];  // the oscillator being rendered, any voice
        Lane lanes[kLanes];
        Audio::BlockShare share;  // results the voices of the group being rendered share
    };

    // The oscillators of a group whose blocks have begun. Audio thread.
    void renderOscillators(Tone* const* group, int num) noexcept;
    // Renders the busy voices group[0..num-1] into the outputs. Audio thread.
    void renderGroup(Tone* const* group, int num, double* outLeft, double* outRight, int frames,
                     const Audio::RouteSet& routes, const double* const master[2]) noexcept;

    template <std::size_t... I>
    ToneEngine(SynthModel& model, std::unique_ptr<Buffers> scratch, std::index_sequence<I...>);

    SynthModel& model;
    std::unique_ptr<Buffers> buffers;
    std::array<Tone, kNumTones> tones;
    std::array<Audio::MasterLfo, kNumMasterLfos> masterLfos;
    int lastLane = 0;
};
