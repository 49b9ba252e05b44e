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
    // The scratch buffers as the last voice left them (for inspection).
    const Audio::ToneBuffers& scratch() const noexcept { return buffers->tone; }

private:
    struct Buffers {
        alignas(64) double masterLfo[kNumMasterLfos][Audio::kMaxBlock];  // from frame 0
        Audio::ToneBuffers tone;
    };

    template <std::size_t... I>
    ToneEngine(SynthModel& model, std::unique_ptr<Buffers> buffers, std::index_sequence<I...>);

    SynthModel& model;
    std::unique_ptr<Buffers> buffers;
    std::array<Tone, kNumTones> tones;
    std::array<Audio::MasterLfo, kNumMasterLfos> masterLfos;
};
