// Whole renders of factory programs on the SSE2 and the AVX2 path give the same bits, at
// several rates and block lengths, through the plug-in interface as a host drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "audio/Simd.h"
#include "plugin/Vornalux.h"

namespace {

using Audio::Simd::Path;

VstIntPtr VST_CALL answerVersion(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

struct Event {
    int frame;  // from the start of the render
    int status;
    int note;
    int velocity;
};

// A chord with staggered starts, a note released early, one more note, then a cluster that
// fills more than one group of voices side by side, then all released: voices start and end
// inside blocks, LFOs and envelopes run through their stages.
const std::vector<Event> kSong = [] {
    std::vector<Event> song = {
        {0, 0x90, 48, 100},  {10, 0x90, 55, 90},    {700, 0x90, 60, 127},  {701, 0x90, 64, 64},
        {5000, 0x80, 55, 0}, {9000, 0x90, 67, 110}, {20000, 0x90, 36, 30},
    };
    constexpr int kCluster = 14;
    for (int n = 0; n < kCluster; ++n) {
        song.push_back({21000 + 3 * n, 0x90, 70 + n, 40 + 5 * n});
    }
    for (int n = 0; n < kCluster; ++n) {
        song.push_back({26000 + 50 * n, 0x80, 70 + n, 0});
    }
    const Event ends[] = {{30000, 0x80, 48, 0},
                          {40000, 0x80, 60, 0},
                          {40000, 0x80, 64, 0},
                          {41000, 0x80, 67, 0},
                          {42000, 0x80, 36, 0}};
    song.insert(song.end(), std::begin(ends), std::end(ends));
    return song;
}();
constexpr int kFrames = 60000;

std::vector<float> renderHere(Path path, int program, float rate, int block) {
    Audio::Simd::use(path);
    AEffect* effect = createVornalux(&answerVersion);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, rate);
    effect->dispatcher(effect, effSetBlockSize, 0, block, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    effect->dispatcher(effect, effSetProgram, 0, program, nullptr, 0.0f);
    std::vector<float> out;
    std::vector<float> left(block), right(block);
    float* outputs[2] = {left.data(), right.data()};
    std::size_t next = 0;
    for (int start = 0; start < kFrames; start += block) {
        std::vector<VstMidiEvent> midi;
        while (next < kSong.size() && kSong[next].frame < start + block) {
            VstMidiEvent e{};
            e.type = kVstMidiType;
            e.byteSize = sizeof(VstMidiEvent);
            e.deltaFrames = kSong[next].frame - start;
            e.midiData[0] = static_cast<char>(kSong[next].status);
            e.midiData[1] = static_cast<char>(kSong[next].note);
            e.midiData[2] = static_cast<char>(kSong[next].velocity);
            midi.push_back(e);
            ++next;
        }
        // NOLINTNEXTLINE(bugprone-sizeof-expression): room for the list's event pointers
        std::vector<char> listBytes(sizeof(VstEvents) + midi.size() * sizeof(VstEvent*));
        auto* list = reinterpret_cast<VstEvents*>(listBytes.data());
        list->numEvents = static_cast<VstInt32>(midi.size());
        for (std::size_t i = 0; i < midi.size(); ++i) {
            list->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
        }
        if (!midi.empty()) {
            effect->dispatcher(effect, effProcessEvents, 0, 0, list, 0.0f);
        }
        effect->processReplacing(effect, nullptr, outputs, block);
        out.insert(out.end(), left.begin(), left.end());
        out.insert(out.end(), right.begin(), right.end());
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return out;
}

// Each instance draws its noise table from a per-thread generator, as a host's first instance
// does: a thread of its own gives every render the same table.
std::vector<float> render(Path path, int program, float rate, int block) {
    std::vector<float> out;
    std::thread([&] { out = renderHere(path, program, rate, block); }).join();
    return out;
}

struct Case {
    int program;
    float rate;
    int block;
};

const Case kCases[] = {
    {0, 44100.0f, 256},  {5, 44100.0f, 64},   {12, 96000.0f, 37},  {20, 22050.0f, 4096},
    {31, 44100.0f, 512}, {1, 48000.0f, 1},    {9, 96000.0f, 256},  {17, 22050.0f, 100},
    {24, 44100.0f, 333}, {27, 32000.0f, 128}, {3, 44100.0f, 2048}, {14, 88200.0f, 7},
};

TEST(SimdRender, EveryPathRendersFactoryProgramsAsSse2Does) {
    if (!Audio::Simd::supported(Path::Avx2)) {
        GTEST_SKIP() << "this processor has no AVX2";
    }
    const Path before = Audio::Simd::active().path;
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message()
                     << "program " << c.program << ", " << c.rate << " Hz, block " << c.block);
        const std::vector<float> sse2 = render(Path::Sse2, c.program, c.rate, c.block);
        for (const Path path : {Path::Avx2, Path::Avx512}) {
            if (!Audio::Simd::supported(path)) {
                continue;
            }
            const std::vector<float> wide = render(path, c.program, c.rate, c.block);
            ASSERT_EQ(sse2.size(), wide.size());
            EXPECT_EQ(std::memcmp(sse2.data(), wide.data(), sse2.size() * sizeof(float)), 0)
                << Audio::Simd::name(path);
        }
        float peak = 0.0f;
        for (float x : sse2) peak = std::max(peak, std::abs(x));
        EXPECT_GT(peak, 1e-4f) << "the render is silent: it would compare nothing";
    }
    Audio::Simd::use(before);
}

}  // namespace
