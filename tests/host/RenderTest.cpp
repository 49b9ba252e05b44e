/*
 * Sends event lists through the probe plug-in and checks that the audio coming back holds the same
 * events on the same frames. The probe answers an event with 1.0 on the left channel and the
 * event's bytes packed into one number on the right, so eventsIn can turn captured audio back into
 * events. The bytes of song() pass through MidiFile, TempoMap and EventSchedule before a Renderer
 * plays them into a CaptureSink. What the audio cannot show, such as opcodes, block size and
 * transport position, is read from the probe's log after the render. The command tests run the
 * same chain through runRender.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <sndfile.h>

#include "ProbeModule.h"
#include "SmfBytes.h"
#include "host/cli/Commands.h"
#include "host/io/EventSchedule.h"
#include "host/core/HostError.h"
#include "host/io/MidiFile.h"
#include "host/core/Plugin.h"
#include "host/core/Renderer.h"
#include "host/io/TempoMap.h"

using namespace HostTest;

namespace {

constexpr std::uint32_t kRate = 44100;

// Keeps every block the renderer hands out.
class CaptureSink : public Host::AudioSink {
public:
    // Appends rather than overwrites, so that an index into left or right is the frame number in
    // the whole render. Two channels are read whatever the plug-in has, so the source must deliver
    // at least two.
    void write(const float* const* channels, int frames) override {
        for (int f = 0; f < frames; ++f) {
            left.push_back(channels[0][f]);
            right.push_back(channels[1][f]);
        }
        ++blocks;
    }
    std::vector<float> left, right;
    int blocks = 0;
};

// Events found in the probe's output: (frame, bytes) of each frame with exactly one event.
std::vector<Host::ScheduledEvent> eventsIn(const CaptureSink& sink) {
    std::vector<Host::ScheduledEvent> found;
    for (std::size_t f = 0; f < sink.left.size(); ++f) {
        if (sink.left[f] == 0.0f) continue;
        EXPECT_EQ(sink.left[f], 1.0f) << "frame " << f;
        // A float holds integers up to 2^24 exactly, so three packed bytes survive the trip: 0x90,
        // 60, 100 arrives as 0x903C64 = 9452644.
        const auto code = static_cast<std::uint32_t>(sink.right[f]);
        Host::ScheduledEvent e;
        e.frame = static_cast<std::int64_t>(f);
        e.bytes[0] = static_cast<std::uint8_t>(code >> 16);
        e.bytes[1] = static_cast<std::uint8_t>(code >> 8);
        e.bytes[2] = static_cast<std::uint8_t>(code);
        e.size = 3;
        found.push_back(e);
    }
    return found;
}

// Notes on three tracks with a tempo change halfway, at 96 ticks per quarter.
Bytes song() {
    // The delta 0x83 0x00 is 3 × 128 = 384 ticks, four quarters in; 0x0927C0 is 600000 µs per
    // quarter. Before it the default of 500000 µs holds.
    const Bytes conductor = concat({{0x83, 0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0}, kEndOfTrack});
    Bytes melody = {0x00, 0x90, 60, 100};
    // Each round takes 37 + 5 = 42 ticks, and velocity 0 serves as the note off. Running status
    // relies on the 0x90 that opens the track.
    for (int i = 0; i < 20; ++i) {  // running status: a note every 37 ticks, on and off
        melody.insert(melody.end(), {37, static_cast<std::uint8_t>(61 + i), 90, 5,
                                     static_cast<std::uint8_t>(61 + i), 0});
    }
    melody.insert(melody.end(), kEndOfTrack.begin(), kEndOfTrack.end());
    // On at tick 80, off at 80 + 2 × 128 + 16 = 352. Both lie between melody events (79 and 84,
    // 336 and 373), so no frame gets two events, which eventsIn could not separate.
    const Bytes bass = concat({{0x50, 0x91, 36, 80}, {0x82, 0x10, 0x81, 36, 64}, kEndOfTrack});
    return concat({header(1, 3, 96), track(conductor), track(melody), track(bass)});
}

}  // namespace

class RenderBlocks : public ::testing::TestWithParam<int> {};

TEST_P(RenderBlocks, DeliversEveryEventOnItsExactFrame) {
    const int block = GetParam();
    const Host::MidiFile file = Host::MidiFile::parse(song());
    const Host::TempoMap tempo(file.division(), file.tempoChanges());
    const Host::EventSchedule schedule = Host::EventSchedule::build(file, tempo, kRate);

    Host::Plugin plugin(kProbe);
    plugin.setSampleRate(kRate);
    plugin.setBlockSize(block);
    plugin.resume();
    CaptureSink sink;
    Host::Renderer renderer(plugin, block);
    // The extra 1000 frames keep the last events inside the render.
    const std::int64_t total = schedule.endFrame + 1000;
    std::int64_t lastProgress = 0;
    const Host::RenderStats stats =
        renderer.render(schedule.events, total, sink, [&](std::int64_t done, std::int64_t all) {
            EXPECT_EQ(all, total);
            lastProgress = done;
        });

    EXPECT_EQ(eventsIn(sink), schedule.events);
    EXPECT_EQ(static_cast<std::int64_t>(sink.left.size()), total);
    // Rounds up, as the last block may be short: 1000 frames in blocks of 64 would give 1063 / 64
    // = 16 blocks, the last starting at 999 / 64 × 64 = 960.
    EXPECT_EQ(sink.blocks, static_cast<int>((total + block - 1) / block));
    EXPECT_EQ(stats.eventsSent, static_cast<std::int64_t>(schedule.events.size()));
    EXPECT_EQ(lastProgress, total);
    EXPECT_EQ(probeLog(kProbe).eventsOutsideBlock, 0);
    // The transport of the last block starts where that block starts.
    const std::int64_t lastBlockStart = (total - 1) / block * block;
    EXPECT_EQ(probeLog(kProbe).lastTimePosition, static_cast<double>(lastBlockStart));
}

// Size 1 puts each event at offset 0 of its block, 7 gives lengths that are no power of two, and
// 4096 is long enough for a note's on and off, about 1150 frames apart before the tempo change, to
// share a block.
INSTANTIATE_TEST_SUITE_P(Sizes, RenderBlocks, ::testing::Values(1, 7, 64, 512, 4096));

TEST(Render, ReplacesNonFiniteSamplesWithSilence) {
    Host::Plugin plugin(kProbe);
    plugin.resume();
    CaptureSink sink;
    Host::Renderer renderer(plugin, 64);
    // The controller event makes the probe put out non-finite samples. The note at frame 70 falls
    // into the second block, at offset 6, and shows that rendering goes on normally afterwards.
    const std::vector<Host::ScheduledEvent> events = {{10, {0xB0, 102, 0}, 3},
                                                      {70, {0x90, 60, 1}, 3}};
    const Host::RenderStats stats = renderer.render(events, 128, sink);
    EXPECT_EQ(stats.nonFinite, 2);  // NaN on the left, infinity on the right, at frame 10
    EXPECT_EQ(sink.left[10], 0.0f);
    EXPECT_EQ(sink.right[10], 0.0f);
    EXPECT_EQ(sink.left[70], 1.0f);
    // The peak comes from the note's 1.0, so the replaced NaN has not got into it.
    EXPECT_DOUBLE_EQ(stats.peak[0], 1.0);
}

TEST(RenderSchedule, TempoChangeMovesLaterEventsExactly) {
    const Host::MidiFile file = Host::MidiFile::parse(song());
    const Host::TempoMap tempo(file.division(), file.tempoChanges());
    const Host::EventSchedule schedule = Host::EventSchedule::build(file, tempo, kRate);
    // Bass note on at tick 80 (120 BPM): 80/96 × 0.5 s = 18375 frames; its note off at
    // tick 352, still before the change at tick 384: 352/96 × 0.5 s = 80850 frames.
    const auto at = [&](std::uint8_t status, std::uint8_t note) {
        for (const auto& e : schedule.events) {
            if (e.bytes[0] == status && e.bytes[1] == note) return e.frame;
        }
        return std::int64_t{-1};
    };
    EXPECT_EQ(at(0x91, 36), 18375);
    EXPECT_EQ(at(0x81, 36), 80850);
    // Melody note 72 is on at tick 11 × 42 + 37 = 499, past the change to 600000 µs per
    // quarter: 2 s + 115 ticks × 6250 µs = 2.71875 s = 119896.875 frames.
    EXPECT_EQ(at(0x90, 72), 119897);
}

TEST(RenderCommand, FollowsTheHostSequenceAndWritesTheWav) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string wav =
        (dir / ("vornalux-host-render-" + std::to_string(::getpid()) + ".wav")).string();
    Host::RenderOptions options;
    options.plugin = kProbe;
    options.midi = DEMO_MID_PATH;
    options.output = wav;
    options.rate = 48000;
    options.block = 300;
    options.program = 1;
    options.tail = 0.5;
    options.progress = false;
    options.stats = true;
    std::ostringstream out;
    Host::runRender(options, out);

    const ProbeLog& log = probeLog(kProbe);
    EXPECT_EQ(log.sampleRate, 48000.0);
    EXPECT_EQ(log.blockSize, 300);
    // The host's calls in their order, with the calls between them left out.
    const std::vector<std::int32_t> sequence = {
        effOpen,         effSetSampleRate, effSetBlockSize, effSetProgram,   effMainsChanged,
        effStartProcess, effProcessEvents, effStopProcess,  effMainsChanged, effClose};
    auto it = log.opcodes.begin();
    for (std::int32_t op : sequence) {
        // The search resumes at the previous match. Neighbouring opcodes in the list differ, so
        // each find has to move on, and the second effMainsChanged must be a new call after
        // effStopProcess.
        it = std::find(it, log.opcodes.end(), op);
        ASSERT_NE(it, log.opcodes.end()) << "opcode " << op << " missing or out of order";
    }
    EXPECT_EQ(log.opcodes.back(), effClose);

    SF_INFO info{};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // Ties the file's length to what the probe rendered, so frames lost or added on the way to
    // disk would show.
    EXPECT_EQ(static_cast<long long>(info.frames), log.framesRendered);
    sf_close(file);
    EXPECT_NE(out.str().find("channel 1: peak"), std::string::npos);
    std::filesystem::remove(wav);
}

TEST(RenderCommand, ProgramOutOfRangeIsAUsageError) {
    Host::RenderOptions options;
    options.plugin = kProbe;
    options.midi = DEMO_MID_PATH;
    options.output = "/dev/null";
    options.program = 4;
    options.progress = false;
    std::ostringstream out;
    EXPECT_THROW(Host::runRender(options, out), Host::UsageError);
}
