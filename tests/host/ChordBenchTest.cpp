#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ProbeModule.h"
#include "host/core/ChordBench.h"
#include "host/core/Plugin.h"

using namespace HostTest;

namespace {

constexpr float kEventBase = 65536.0f;  // the probe's status weight in output 1

TEST(ChordBench, ChordsAreDistinctAscendingNotesAroundMiddleC) {
    struct Case {
        int voices;
        int step;  // semitones between neighbours
    };
    for (const Case c : {Case{1, 2}, Case{2, 2}, Case{16, 2}, Case{64, 2}, Case{65, 1},
                         Case{Host::ChordBench::kMaxVoices, 1}}) {
        const std::vector<int> notes = Host::chordNotes(c.voices);
        ASSERT_EQ(static_cast<int>(notes.size()), c.voices);
        EXPECT_GE(notes.front(), 0) << c.voices << " voices";
        EXPECT_LE(notes.back(), 127) << c.voices << " voices";
        EXPECT_LE(notes.front(), 60) << c.voices << " voices";
        EXPECT_GE(notes.back(), 60) << c.voices << " voices";
        for (std::size_t i = 1; i < notes.size(); ++i) {
            EXPECT_EQ(notes[i] - notes[i - 1], c.step) << c.voices << " voices, note " << i;
        }
    }
}

TEST(ChordBench, SendsTheWholeChordInOneListAtTheStartOfABlock) {
    constexpr int kVoices = 40;  // more than a fixed list of a few events would hold
    constexpr int kBlock = 64;
    Host::Plugin plugin(kProbe);
    plugin.resume();
    Host::ChordBench bench(plugin, kVoices, kBlock);
    bench.holdChord();
    EXPECT_EQ(bench.play(kBlock + 1), 2 * kBlock);  // whole blocks only
    EXPECT_EQ(probeLog(kProbe).eventsOutsideBlock, 0);

    bench.holdChord();
    ASSERT_EQ(bench.play(1), kBlock);
    EXPECT_EQ(bench.lastBlock(0)[0], static_cast<float>(kVoices));
    const int top = Host::chordNotes(kVoices).back();
    EXPECT_EQ(bench.lastBlock(1)[0], 0x90 * kEventBase + top * 256.0f + 100.0f);
    for (int f = 1; f < kBlock; ++f) {
        EXPECT_EQ(bench.lastBlock(0)[f], 0.0f) << "frame " << f;
    }
}

TEST(ChordBench, ReportsFiguresAndASilentEnding) {
    Host::Plugin plugin(kProbe);
    plugin.resume();
    Host::ChordBench bench(plugin, 8, 256);
    Host::ChordBench* benches[] = {&bench};
    Host::BenchPlan plan;
    plan.warmUpFrames = 256;
    plan.rounds = 3;
    plan.framesPerRound = 44100;
    const std::vector<Host::BenchFigures> figures = Host::runBenches(benches, plan);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_TRUE(std::isfinite(figures[0].nsPerVoiceSample));
    EXPECT_GT(figures[0].nsPerVoiceSample, 0.0);
    // The two figures describe the same median: ns per voice-sample times voice-samples per
    // second is the CPU share, the inverse of the real-time factor.
    EXPECT_NEAR(figures[0].realTimeFactor * figures[0].nsPerVoiceSample * 8 * 44100.0, 1e9, 1.0);
    EXPECT_TRUE(figures[0].silent);  // the probe marks events only, and they came before
    EXPECT_FALSE(figures[0].nonFinite);
}

}  // namespace
