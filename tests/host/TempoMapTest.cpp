/*
 * Checks TempoMap, which turns song ticks into seconds, sample frames and quarter positions. A
 * table of cases pairs a tick division and a list of tempo changes with a tick and its exact frame
 * at 44100 Hz; one parameterized test builds a fresh map for each row and compares. The plain
 * tests below build their own maps to cover other sample rates, very long songs and the tempo and
 * position queries. Ticks count from the start of the song, not from the previous change.
 */
#include <gtest/gtest.h>

#include "CaseName.h"

#include "host/io/TempoMap.h"

using Host::MidiDivision;
using Host::TempoChange;
using Host::TempoMap;

namespace {

MidiDivision metrical(std::uint16_t ticksPerQuarter) {
    MidiDivision d;
    d.ticksPerQuarter = ticksPerQuarter;
    return d;
}

// With 25 fps and 40 ticks per frame there are 1000 ticks in a second, so tick 500 is 0.5 s, or
// frame 22050. A rate of 29 means 30000/1001: 30 frames last 1.001 s, which is 44144.1 sample
// frames.
MidiDivision smpte(std::uint8_t fps, std::uint8_t ticksPerFrame) {
    MidiDivision d;
    d.smpte = true;
    d.framesPerSecond = fps;
    d.ticksPerFrame = ticksPerFrame;
    return d;
}

constexpr std::uint32_t kRate = 44100;

}  // namespace

struct FrameCase {
    const char* what;
    MidiDivision division;
    std::vector<TempoChange> changes;
    std::uint64_t tick;
    std::int64_t frame;  // exact frame at 44100 Hz, rounded to nearest
};

class TempoMapFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(TempoMapFrames, GivesTheExactFrame) {
    const FrameCase& c = GetParam();
    // In the row with two changes the spans add up to 0.5 + 1 + 0.25 = 1.75 s, and 1.75 × 44100 =
    // 77175.
    const TempoMap map(c.division, c.changes);
    EXPECT_EQ(map.frameAt(c.tick, kRate), c.frame) << c.what;
}

// Each frame is worked out by hand: seconds = Σ ticks × µs-per-quarter / ticks-per-quarter.
const FrameCase kFrames[] = {
    {"default 120 BPM, one quarter", metrical(480), {}, 480, 22050},
    {"default tempo, start", metrical(480), {}, 0, 0},
    {"one tick at 96 PPQ: 229.6875 frames rounds up", metrical(96), {}, 1, 230},
    {"three ticks: 689.0625 frames rounds down", metrical(96), {}, 3, 689},
    {"100 BPM from the start", metrical(480), {{0, 600000}}, 480, 26460},
    {"tempo change after two quarters: 1 s + 0.6 s", metrical(480), {{960, 600000}}, 1440, 70560},
    {"before the change it has no effect", metrical(480), {{960, 600000}}, 480, 22050},
    {"two changes: 0.5 s at 120, 1 s at 60, then 0.25 s at 240",
     metrical(480),
     {{480, 1000000}, {960, 250000}},
     1440,
     77175},
    {"later change at the same tick wins", metrical(480), {{0, 1000000}, {0, 250000}}, 480, 11025},
    {"25 fps × 40 ticks: one tick is 1 ms", smpte(25, 40), {}, 1000, 44100},
    {"SMPTE ignores tempo changes", smpte(25, 40), {{0, 1000000}}, 500, 22050},
    {"29.97 fps drop-frame: 30 frames last 1.001 s", smpte(29, 1), {}, 30, 44144},
    {"30 fps, 80 ticks per frame", smpte(30, 80), {}, 1200, 22050},
};

INSTANTIATE_TEST_SUITE_P(Cases, TempoMapFrames, ::testing::ValuesIn(kFrames),
                         HostTest::NameFromWhat());

TEST(TempoMap, FramesFollowTheRate) {
    const TempoMap map(metrical(480), {{960, 600000}});
    EXPECT_EQ(map.frameAt(1440, 48000), 76800);  // 1.6 s
    EXPECT_EQ(map.frameAt(1440, 96000), 153600);
}

TEST(TempoMap, LongSongsStayExactAndOverflowSaturates) {
    // One tick per quarter makes the tick number the quarter number.
    const TempoMap map(metrical(1), {});
    // 2^26 quarters at 0.5 s each: 33554432 s, far beyond any render, still exact.
    EXPECT_EQ(map.frameAt(1ull << 26, kRate), static_cast<std::int64_t>(33554432ull * kRate));
    // 2^63 - 1 quarters of 0.5 s would need about 2 × 10^23 frames, far over the largest 64-bit
    // integer, so the map must answer with its limit and not wrap.
    EXPECT_EQ(map.frameAt(~0ull >> 1, kRate), TempoMap::kSaturated);
}

TEST(TempoMap, ReportsTempoAndQuarterPositionAtTimes) {
    const TempoMap map(metrical(480), {{960, 1000000}});  // 120 BPM for 1 s, then 60 BPM
    EXPECT_DOUBLE_EQ(map.bpmAt(0.5), 120.0);
    EXPECT_DOUBLE_EQ(map.bpmAt(1.5), 60.0);
    EXPECT_DOUBLE_EQ(map.quartersAt(0.5), 1.0);
    EXPECT_DOUBLE_EQ(map.quartersAt(3.0), 4.0);  // 2 quarters in the first second, then 1 per s
    // 960 ticks take 1 s at the default tempo, the other 480 take 1 s at 60 BPM.
    EXPECT_DOUBLE_EQ(map.secondsAt(1440), 2.0);
}
