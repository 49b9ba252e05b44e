// The cost of a plug-in's voices: a held chord played block after block, timed by the calling
// thread's CPU clock, with nothing but processReplacing inside the timed span.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/core/EventList.h"
#include "platform/vst2/Vst2Abi.h"

namespace Host {

class Plugin;

// The `voices` notes of the chord, ascending: whole tones centred on middle C (semitones when
// more than 64 notes are asked for, so that they fit into 0..127).
std::vector<int> chordNotes(int voices);

class ChordBench {
public:
    static constexpr int kMaxVoices = 128;  // one per MIDI note
    static constexpr int kVelocity = 100;

    // The plug-in has its rate and block size and is resumed; it must outlive the bench.
    ChordBench(Plugin& plugin, int voices, int blockSize);

    int voices() const { return static_cast<int>(notes.size()); }
    // The note-ons of the chord, all at the start of the next block.
    void holdChord();
    // Plays `frames` frames, rounded up to whole blocks, and returns the frames played.
    std::int64_t play(std::int64_t frames);
    // Output `channel` of the last block played.
    std::span<const float> lastBlock(int channel) const {
        return outBuffers.at(static_cast<std::size_t>(channel));
    }
    // Largest |sample| of the last block over all outputs; NaN when one was not finite.
    double lastBlockPeak() const;

private:
    Plugin& hostedPlugin;
    int framesPerBlock;
    std::vector<int> notes;
    std::vector<VstMidiEvent> noteOns;
    EventList events;
    std::vector<std::vector<float>> inBuffers, outBuffers;
    std::vector<float*> inPointers, outPointers;
    std::int64_t position = 0;  // frames played since the start, for the transport
};

// How the benches are played: each first warms up with its chord held, then all take turns,
// one round each, the order reversed every other round (so that a drift of the machine's speed
// falls on all of them alike).
struct BenchPlan {
    double sampleRate = 44100.0;
    std::int64_t warmUpFrames = 0;
    int rounds = 1;
    std::int64_t framesPerRound = 0;
};

struct BenchFigures {
    double nsPerVoiceSample = 0.0;  // median over the rounds of CPU ns / (voices * frames)
    double realTimeFactor = 0.0;    // audio seconds per CPU second, at that median
    bool silent = false;            // a round ended on a silent block
    bool nonFinite = false;         // a round ended on a block with NaN or infinity
};

// One set of figures per bench, in order. Throws HostError when the thread's CPU clock did not
// advance over a round (too short a round for the clock's resolution).
std::vector<BenchFigures> runBenches(std::span<ChordBench* const> benches, const BenchPlan& plan);

}  // namespace Host
