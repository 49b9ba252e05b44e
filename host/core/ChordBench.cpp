/*
 * Holds a chord on a hosted plug-in and measures the thread CPU time its voices cost. The
 * constructor builds the note-on events and silent audio buffers once, so that playing a block
 * only passes pointers to them. runBenches sends each bench its chord, lets it warm up, then times
 * play() in turns and condenses the costs per round into one median per bench. Each bench keeps
 * its own transport position, which holdChord reads and play advances; the output of the last
 * block stays in the buffers for the peak check.
 */
#include "host/core/ChordBench.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/core/HostError.h"
#include "host/core/Plugin.h"
#include "host/core/ThreadCpuClock.h"

namespace Host {

namespace {

constexpr int kMiddleC = 60;
constexpr int kWideChord = 64;  // most notes a chord of whole tones holds inside 0..127
constexpr unsigned char kNoteOn = 0x90;

// Takes its values by copy, so sorting leaves the caller's order alone. It needs at least one
// value; runBenches ensures that by playing one round or more. For 3, 1, 10, 2 the sorted middle
// pair is 2 and 3, giving 2.5.
double median(std::vector<double> values) {
    std::ranges::sort(values);
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : 0.5 * (values[half - 1] + values[half]);
}

std::vector<std::vector<float>> silentBuffers(int channels, int frames) {
    return {static_cast<std::size_t>(channels),
            std::vector<float>(static_cast<std::size_t>(frames), 0.0f)};
}

// The pointers aim into the inner vectors' storage, so they hold only while no buffer is resized
// or replaced.
std::vector<float*> pointersTo(std::vector<std::vector<float>>& buffers) {
    std::vector<float*> pointers;
    pointers.reserve(buffers.size() + 1);
    for (auto& b : buffers) {
        pointers.push_back(b.data());
    }
    pointers.push_back(nullptr);  // never empty, so data() is a valid array
    return pointers;
}

}  // namespace

std::vector<int> chordNotes(int voices) {
    const int step = voices > kWideChord ? 1 : 2;
    // The clamp matters for wide chords: 4 voices start at 60 - 4 = 56 and give 56, 58, 60, 62,
    // while 64 voices would start at -4 and are moved up to 0, ending at 126.
    const int lowest = std::max(0, kMiddleC - step * (voices / 2));
    std::vector<int> notes;
    notes.reserve(static_cast<std::size_t>(std::max(voices, 0)));
    for (int v = 0; v < voices; ++v) {
        notes.push_back(lowest + step * v);
    }
    return notes;
}

// Members are initialised in the order the class declares them: notes must precede noteOns and
// events, which take its size, and the buffers must precede the pointers into them.
ChordBench::ChordBench(Plugin& plugin, int voices, int blockSize)
    : hostedPlugin(plugin), framesPerBlock(blockSize), notes(chordNotes(voices)),
      noteOns(notes.size()), events(notes.size()),
      inBuffers(silentBuffers(plugin.effect().numInputs, blockSize)),
      outBuffers(silentBuffers(plugin.effect().numOutputs, blockSize)),
      inPointers(pointersTo(inBuffers)), outPointers(pointersTo(outBuffers)) {
    for (std::size_t i = 0; i < notes.size(); ++i) {
        VstMidiEvent& m = noteOns[i];
        m = VstMidiEvent{};
        m.type = kVstMidiType;
        m.byteSize = sizeof(VstMidiEvent);
        m.midiData[0] = static_cast<char>(kNoteOn);
        m.midiData[1] = static_cast<char>(notes[i]);
        m.midiData[2] = static_cast<char>(kVelocity);
    }
}

// The list stores the addresses of noteOns, which is therefore a member and must not be resized
// afterwards. The position is set but not advanced: the chord belongs to the block that the next
// play() renders.
void ChordBench::holdChord() {
    VstEvents* list = events.get();
    list->numEvents = 0;
    list->reserved = 0;
    // The record declares two pointers and really holds numEvents of them: they are written
    // through the address of the first, not by indexing past the declared array.
    VstEvent** pointers = list->events;
    for (VstMidiEvent& m : noteOns) {
        pointers[list->numEvents++] = reinterpret_cast<VstEvent*>(&m);
    }
    hostedPlugin.host().setTransport(position, true);
    hostedPlugin.processEvents(list);
}

// The block size must be positive or the loop would not end. With blocks of 512, a request for
// 1000 frames plays 1024; a request of 0 or less plays nothing.
std::int64_t ChordBench::play(std::int64_t frames) {
    std::int64_t played = 0;
    while (played < frames) {
        hostedPlugin.host().setTransport(position, true);
        hostedPlugin.processBlock(inPointers.data(), outPointers.data(), framesPerBlock);
        position += framesPerBlock;
        played += framesPerBlock;
    }
    return played;
}

double ChordBench::lastBlockPeak() const {
    double peak = 0.0;
    for (const auto& channel : outBuffers) {
        for (float s : channel) {
            if (!std::isfinite(s)) {
                // Returned at once, because std::max(peak, NaN) would keep the old peak and hide
                // the bad sample.
                return std::numeric_limits<double>::quiet_NaN();
            }
            peak = std::max(peak, static_cast<double>(std::fabs(s)));
        }
    }
    return peak;
}

std::vector<BenchFigures> runBenches(std::span<ChordBench* const> benches, const BenchPlan& plan) {
    // All benches are warmed up before the first one is timed, so no warm-up falls between two
    // measured turns.
    for (ChordBench* bench : benches) {
        bench->holdChord();
        bench->play(plan.warmUpFrames);
    }
    std::vector<std::vector<double>> costs(benches.size());  // CPU ns per voice-sample, per round
    std::vector<BenchFigures> figures(benches.size());
    const int rounds = std::max(plan.rounds, 1);
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < benches.size(); ++turn) {
            // With three benches, even rounds run 0, 1, 2 and odd rounds 2, 1, 0.
            const std::size_t b = round % 2 == 0 ? turn : benches.size() - 1 - turn;
            const std::int64_t start = threadCpuNanoseconds();
            const std::int64_t frames = benches[b]->play(plan.framesPerRound);
            const std::int64_t spent = threadCpuNanoseconds() - start;
            if (spent <= 0) {
                throw HostError("the thread's CPU clock did not advance over a round: measure "
                                "for longer (--seconds)");
            }
            // Uses the frames really played, not the number asked for, as rounding up to whole
            // blocks would otherwise inflate the cost.
            const double voiceSamples =
                static_cast<double>(benches[b]->voices()) * static_cast<double>(frames);
            costs[b].push_back(static_cast<double>(spent) / voiceSamples);
            // Scanned after the clock is read, so the check adds nothing to the cost. The flags
            // stay set once a single round has raised them, and a NaN peak does not count as
            // silence.
            const double peak = benches[b]->lastBlockPeak();
            figures[b].nonFinite = figures[b].nonFinite || std::isnan(peak);
            figures[b].silent = figures[b].silent || peak == 0.0;
        }
    }
    constexpr double kNanosecondsPerSecond = 1e9;
    for (std::size_t b = 0; b < benches.size(); ++b) {
        figures[b].nsPerVoiceSample = median(costs[b]);
        // At 100 ns per voice-sample, 16 voices at 44100 Hz need 70.56 ms of CPU per second of
        // audio, a factor of about 14.2.
        figures[b].realTimeFactor =
            kNanosecondsPerSecond /
            (figures[b].nsPerVoiceSample * benches[b]->voices() * plan.sampleRate);
    }
    return figures;
}

}  // namespace Host
