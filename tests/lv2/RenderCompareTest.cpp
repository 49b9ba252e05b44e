// The same program and the same MIDI through both formats, sample for sample: the LV2 plug-in
// (through lilv) and the VST 2 module (through its binary interface) give the same bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "Fixtures.h"

namespace {

struct TimedMidi {
    std::int64_t frame;  // from the start of the render
    std::uint8_t status, data1, data2;
};

struct ParamChange {
    int block;  // set before this block
    int index;
    float value;
};

struct RenderCase {
    const char* name;
    int program;  // factory program
    double rate;
    std::vector<int> blocks;  // host block sizes, in order
    std::vector<TimedMidi> midi;
    std::vector<ParamChange> changes;
    bool portsFollowProgram;     // the host sets the ports to the program's values, as for a preset
    bool endsInSilence = false;  // every note has ended before the last block
};

// A chord, a note that starts and ends inside one block, an all-notes-off and notes at the first
// and last frame of a block.
const std::vector<TimedMidi> kPhrase = {
    {0, 0x90, 48, 100},    {17, 0x90, 55, 80},    {17, 0x90, 60, 127},   {63, 0x91, 64, 90},
    {700, 0x80, 55, 0},    {703, 0x90, 67, 60},   {1063, 0x90, 72, 110}, {1063, 0x80, 67, 0},
    {1064, 0x90, 72, 0},   {5200, 0x90, 62, 100}, {9000, 0xB0, 123, 0},  {9100, 0x90, 50, 127},
    {12000, 0x80, 50, 64}, {12001, 0xE0, 0, 64},  {15000, 0x90, 79, 30},
};

// More events in one block than the LV2 side's event list holds: a held chord, 2,040
// controller moves, then the chord's releases past the 2,048th event. A dropped release leaves
// a voice sounding.
std::vector<TimedMidi> denseEvents() {
    std::vector<TimedMidi> midi;
    midi.reserve(16 + 2040 + 16);
    for (int i = 0; i < 16; ++i) midi.push_back({10, 0x90, static_cast<std::uint8_t>(48 + i), 100});
    for (int i = 0; i < 2040; ++i) {
        midi.push_back({20 + 2 * i, 0xB0, 1, static_cast<std::uint8_t>(i % 128)});
    }
    for (int i = 0; i < 16; ++i) midi.push_back({6000, 0x80, static_cast<std::uint8_t>(48 + i), 0});
    return midi;
}

std::vector<RenderCase> cases() {
    return {
        {"warm_saw_bass_mixed_blocks",
         0,
         44100.0,
         {64, 1000, 4096, 5000, 17, 3000, 6000},
         kPhrase,
         {},
         true},
        {"ports_left_at_defaults", 0, 44100.0, {512, 512, 4096, 8192, 7000}, kPhrase, {}, false},
        {"pad_at_48k_with_automation",
         8,
         48000.0,
         {256, 256, 1024, 4096, 8192, 6544},
         kPhrase,
         {{1, 28, 0.3f}, {2, 51, 0.5f}, {3, 0, 7.5f / 13}, {4, 47, 0.9f}, {5, 3, 11.5f / 12}},
         true},
        {"noise_snare_at_96k", 27, 96000.0, {4096, 4096, 4096, 4096, 4096}, kPhrase, {}, true},
        {"interpolation_change",
         11,
         44100.0,
         {1024, 1024, 2048, 8192, 8192},
         kPhrase,
         {{2, 15, 0.1f}, {3, 15, 0.9f}},
         true},
        {"dense_events_in_one_block",
         6,
         44100.0,
         std::vector<int>(12, 8192),
         denseEvents(),
         {},
         true,
         true},
    };
}

void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

class RenderCompare : public ::testing::TestWithParam<RenderCase> {};

double peak(const std::vector<float>& v) {
    double p = 0.0;
    for (float x : v) p = std::max(p, std::fabs(static_cast<double>(x)));
    return p;
}

TEST_P(RenderCompare, BothFormatsGiveTheSameBits) {
    const RenderCase& c = GetParam();
    const std::vector<unsigned char> chunk = factoryChunk(c.program);
    auto vst = newVst2(c.rate, *std::max_element(c.blocks.begin(), c.blocks.end()));
    auto lv2 = newLv2(c.rate);
    ASSERT_TRUE(vst->valid());
    ASSERT_TRUE(lv2->valid());

    // The samples of a drawn cycle that no spline position reaches keep what the previous
    // program left there, so the VST 2 instance first takes the program an LV2 instance starts
    // with: both then see the same history.
    ASSERT_TRUE(vst->setProgramChunk(lv2->saveProgram()));
    ASSERT_TRUE(vst->setProgramChunk(chunk));
    ASSERT_EQ(lv2->restoreProgram(chunk.data(), chunk.size(), world().map(LV2_ATOM__Chunk)), 0);
    if (c.portsFollowProgram) {
        for (int i = 0; i < kNumParams; ++i) lv2->setControl(i, chunkParam(chunk, i));
    }

    std::vector<float> vstLeft, vstRight, lv2Left, lv2Right;
    std::int64_t start = 0;
    for (std::size_t b = 0; b < c.blocks.size(); ++b) {
        const int frames = c.blocks[b];
        // The VST 2 host automates from a control thread between blocks, so the plug-in builds
        // the tables a change asks for before the next block; the LV2 host's synchronous worker
        // builds them within the run() that sees the port move. Both play them from that block.
        std::thread([&] {
            for (const ParamChange& change : c.changes) {
                if (change.block == static_cast<int>(b)) vst->setParam(change.index, change.value);
            }
        }).join();
        for (const ParamChange& change : c.changes) {
            if (change.block == static_cast<int>(b)) lv2->setControl(change.index, change.value);
        }
        std::vector<MidiEvent> events;
        for (const TimedMidi& m : c.midi) {
            if (m.frame >= start && m.frame < start + frames) {
                events.push_back({m.status, m.data1, m.data2, m.frame - start});
            }
        }
        vst->run(frames, events, vstLeft, vstRight);
        lv2->run(static_cast<std::uint32_t>(frames), events, lv2Left, lv2Right);
        start += frames;
    }

    ASSERT_EQ(vstLeft.size(), lv2Left.size());
    EXPECT_GT(peak(vstLeft), 0.0) << "the phrase must sound for the comparison to mean anything";
    for (std::size_t i = 0; i < vstLeft.size(); ++i) {
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the samples' bits must match
        ASSERT_EQ(std::memcmp(&vstLeft[i], &lv2Left[i], sizeof(float)), 0)
            << "left differs at frame " << i << ": " << vstLeft[i] << " vs " << lv2Left[i];
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the samples' bits must match
        ASSERT_EQ(std::memcmp(&vstRight[i], &lv2Right[i], sizeof(float)), 0)
            << "right differs at frame " << i << ": " << vstRight[i] << " vs " << lv2Right[i];
    }
    if (c.endsInSilence) {
        const std::size_t last = vstLeft.size() - static_cast<std::size_t>(c.blocks.back());
        EXPECT_EQ(peak(std::vector<float>(lv2Left.begin() + static_cast<std::ptrdiff_t>(last),
                                          lv2Left.end())),
                  0.0)
            << "a note still sounds in the last block";
    }
    // After automation both formats hold the same program.
    EXPECT_EQ(vst->programChunk(), lv2->saveProgram());
    EXPECT_EQ(lv2->allocationsInRun, 0u);
}

INSTANTIATE_TEST_SUITE_P(Lv2, RenderCompare, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
