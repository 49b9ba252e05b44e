// One voice: three oscillators, two filters in series, a volume envelope, two modulation
// envelopes and two LFOs, rendered block by block into the engine's outputs.
#pragma once

#include <array>
#include <memory>

#include "audio/BlockShare.h"
#include "audio/Eg.h"
#include "audio/Modulation.h"
#include "audio/Oscillator.h"
#include "audio/ToneBuffers.h"
#include "audio/ToneLfo.h"
#include "audio/VolEg.h"
#include "audio/filters/FilterBank.h"

class SynthModel;

class Tone {
public:
    static constexpr int kNumOscillators = 3;
    static constexpr int kNumEgs = 2;
    static constexpr int kNumLfos = 2;
    static constexpr int kNumFilters = 2;

    // `oscBuffer` holds one oscillator's block while the voice renders (kMaxBlock samples,
    // shared by every voice).
    Tone(const SynthModel& model, double* oscBuffer);
    ~Tone();
    Tone(const Tone&) = delete;
    Tone& operator=(const Tone&) = delete;

    // Starts the note `offset` frames into the next block. Audio thread.
    void start(int noteNumber, int noteVelocity, int offset) noexcept;
    // Announces the note-off `offset` frames into the next block to the three envelopes.
    // Audio thread.
    void release(int offset) noexcept;

    // Free exactly when the volume envelope is idle.
    bool isFree() const noexcept { return volEg->isIdle(); }
    bool isReleasePending() const noexcept { return volEg->isReleasePending(); }
    int noteNumber() const noexcept { return note; }
    int noteVelocity() const noexcept { return velocity; }
    double staticPan() const noexcept { return panOffset; }
    const Audio::VolEg& volumeEnvelope() const noexcept { return *volEg; }

    // A block renders in three steps, so that the engine can run the filters of several voices
    // side by side. beginBlock renders the envelopes, LFOs and oscillators into `lane` and states
    // the two filter calls; the engine makes them (blockFilter, blockJob); finishBlock checks
    // the filtered sums and adds the voice into the outputs from its start frame. `routes` are
    // the program's routes for this block; `masterLfo` the two Master-LFO buffers from frame 0.
    // `lane` stays the voice's own until finishBlock; `share` is the group's record of results
    // that voices with the same inputs copy. Audio thread.
    void beginBlock(int frames, const Audio::RouteSet& routes, const double* const masterLfo[2],
                    Audio::ToneBuffers& lane, Audio::BlockShare& share) noexcept;
    // The oscillators of the block, which beginBlock leaves to be rendered before the filters
    // run: either settled here for a mix side by side with other voices (true: wavetable
    // oscillators only, no pitch modulation), or rendered alone. `shared` holds the values of
    // oscillators 1..3 that every voice reads. Audio thread.
    bool settleTables(Audio::Oscillator::MixSetup& setup,
                      const Audio::Oscillator::Shared* shared) noexcept;
    void renderPendingOscillators() noexcept;
    // The voice's sums and the frames it sounds in the current block.
    double* sumLeft() const noexcept { return buffers->left; }
    double* sumRight() const noexcept { return buffers->right; }
    int blockFrames() const noexcept { return blockCount; }

    // The filter of a slot for this block, or nullptr when the slot is off or the voice is
    // silent in this block.
    Audio::Filter* blockFilter(int slot) const noexcept { return filterCalls[slot].filter; }
    Audio::FilterType blockFilterType(int slot) const noexcept { return filterCalls[slot].type; }
    const Audio::FilterJob& blockJob(int slot) const noexcept { return filterCalls[slot].job; }
    void finishBlock(double* outLeft, double* outRight, const Audio::RouteSet& routes,
                     const double* const masterLfo[2]) noexcept;

private:
    // The note's static route contributions (Note and Velocity sources). Audio thread.
    void applyKeyRoutes() noexcept;
    // Sums the pitch routes into a per-sample factor; false when no route modulates the pitch.
    bool pitchFactor(const Audio::RouteSet& routes, const Audio::ModSignals& signals, int n,
                     Audio::BlockShare& share) noexcept;
    void renderOscillators(const double* factor, int n) noexcept;
    // The filter calls of the block, with their per-sample inputs where routes modulate them.
    void planFilters(const Audio::RouteSet& routes, const Audio::ModSignals& signals,
                     int n) noexcept;
    // Whether a resonant filter ran in this block: one that can run away.
    bool resonantFiltered() const noexcept;
    // Silences the block and resets the filters.
    void silenceRunaway(int n) noexcept;
    // Silences the block and resets the filters when a resonant filter ran away.
    void checkFiltered(int n) noexcept;
    Audio::ModSignals signalsOf(const double* const masterLfo[2]) const noexcept;
    // The Vol-EG levels of the block's first n frames, written out if the envelope held them.
    const double* volumeLevels(int n) noexcept;
    // The run-away check, then volume, pan and the mix into the outputs at frames
    // start..start+n-1. Audio thread.
    void mixOut(double* outLeft, double* outRight, int start, int n, const Audio::RouteSet& routes,
                const Audio::ModSignals& signals) noexcept;

    const SynthModel& model;
    int note = 0;             // MIDI note 0..127
    int velocity = 1;         // note-on velocity 1..127
    int startOffset = 0;      // frame of the first block at which the note starts
    bool firstBlock = false;  // set by the note start, cleared by the first render
    double panOffset = 0.0;   // static pan, -1 left .. +1 right
    double cutoffOffset[kNumFilters] = {0.0, 0.0};     // static additions to the cutoffs
    double resonanceOffset[kNumFilters] = {0.0, 0.0};  // static additions to the resonances
    // One slot's filter call in the current block.
    struct FilterCall {
        Audio::Filter* filter = nullptr;  // nullptr: nothing to filter
        Audio::FilterType type = Audio::FilterType::Off;
        Audio::FilterJob job;
    };

    Audio::ToneBuffers* buffers = nullptr;     // the lane of the current block
    int blockStart = 0;                        // first frame of the block the voice sounds in
    int blockCount = 0;                        // frames it sounds in the current block
    bool oscillatorsPending = false;           // beginBlock left the oscillators to be rendered
    const double* oscillatorFactor = nullptr;  // their pitch factors, nullptr when unmodulated
    FilterCall filterCalls[kNumFilters];
    std::unique_ptr<Audio::VolEg> volEg;
    std::array<Audio::Eg, kNumEgs> egs;
    Audio::FilterBank filterBanks[kNumFilters];
    std::array<Audio::ToneLfo, kNumLfos> lfos;
    std::array<Audio::Oscillator, kNumOscillators> oscs;
};
