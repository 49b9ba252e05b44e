#include <gtest/gtest.h>

#include "CaseName.h"

#include <string>

#include "SmfBytes.h"
#include "host/io/EventSchedule.h"
#include "host/io/MidiFile.h"
#include "host/io/TempoMap.h"

using namespace HostTest;
using Host::MidiEvent;
using Host::MidiFile;
using Host::MidiFileError;

namespace {

// Size counts the status byte, so a two-byte message such as a program change has size 2 and d2
// set to 0.
MidiEvent ev(std::uint64_t tick, std::uint8_t status, std::uint8_t d1, std::uint8_t d2,
             std::uint8_t size, std::uint16_t track) {
    return MidiEvent{tick, status, d1, d2, size, track};
}

}  // namespace

TEST(MidiFile, TypeZeroWithRunningStatusAndOneByteMessages) {
    // Note on, running-status note on (velocity 0 = off), program change, running status again.
    const Bytes body = concat(
        {{0x00, 0x90, 60, 100}, {0x60, 60, 0}, {0x81, 0x00, 0xC3, 5}, {0x10, 7}, kEndOfTrack});
    const MidiFile file = MidiFile::parse(concat({header(0, 1, 96), track(body)}));
    EXPECT_EQ(file.format(), 0);
    EXPECT_EQ(file.trackCount(), 1);
    EXPECT_EQ(file.division().ticksPerQuarter, 96);
    // The deltas 0, 96, 128 (0x81 0x00) and 16 add up to 0, 96, 224 and 240. The note on with
    // velocity 0 keeps its status 0x90 and is not rewritten to 0x80.
    const std::vector<MidiEvent> expected = {ev(0, 0x90, 60, 100, 3, 0), ev(96, 0x90, 60, 0, 3, 0),
                                             ev(224, 0xC3, 5, 0, 2, 0), ev(240, 0xC3, 7, 0, 2, 0)};
    EXPECT_EQ(file.events(), expected);
    EXPECT_EQ(file.endTick(), 240u);
}

TEST(MidiFile, TypeOneMergesTracksByTickThenTrack) {
    // The second tempo event comes 0x83 0x60 = 3 × 128 + 96 = 480 ticks after the first, and its
    // three data bytes 0x07A120 are 500000 microseconds per quarter.
    const Bytes conductor =
        concat({tempoEvent(600000), {0x83, 0x60, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, kEndOfTrack});
    // 0x81 0x40 is 128 + 64 = 192, so this note off and the first event of the next track fall on
    // the same tick.
    const Bytes a = concat({{0x00, 0x90, 60, 90}, {0x81, 0x40, 0x80, 60, 0}, kEndOfTrack});
    const Bytes b = concat({{0x81, 0x40, 0x91, 40, 80}, {0x00, 0x81, 40, 0}, kEndOfTrack});
    const MidiFile file =
        MidiFile::parse(concat({header(1, 3, 480), track(conductor), track(a), track(b)}));
    ASSERT_EQ(file.trackCount(), 3);
    // At tick 192 track 1 comes before track 2, and the two events of track 2 keep their order in
    // the file. Without that order the note off could come before its own note on and leave the
    // note hanging.
    const std::vector<MidiEvent> expected = {ev(0, 0x90, 60, 90, 3, 1), ev(192, 0x80, 60, 0, 3, 1),
                                             ev(192, 0x91, 40, 80, 3, 2),
                                             ev(192, 0x81, 40, 0, 3, 2)};
    EXPECT_EQ(file.events(), expected);
    const std::vector<Host::TempoChange> tempos = {{0, 600000}, {480, 500000}};
    EXPECT_EQ(file.tempoChanges(), tempos);
}

TEST(MidiFile, SkipsMetaSysExAndForeignChunksAndStopsAtEndOfTrack) {
    const Bytes body = concat({{0x00, 0xFF, 0x03, 0x04, 'N', 'a', 'm', 'e'},  // track name
                               {0x00, 0xF0, 0x03, 0x7D, 0x01, 0xF7},          // system exclusive
                               {0x00, 0xF7, 0x02, 0x01, 0x02},                // escaped bytes
                               {0x10, 0x90, 64, 70},
                               {0x20, 0xFF, 0x2F, 0x00},  // end of track
                               {0x00, 0xF4, 0x01}});      // ignored after it
    const MidiFile file =
        MidiFile::parse(concat({header(1, 1, 96), chunk("XFIH", {1, 2, 3}), track(body)}));
    const std::vector<MidiEvent> expected = {ev(16, 0x90, 64, 70, 3, 0)};
    EXPECT_EQ(file.events(), expected);
    EXPECT_EQ(file.endTick(), 48u);  // end of track counts: rests at the end are kept
}

TEST(MidiFile, ReadsMultiByteVariableLengthDeltas) {
    // 0x81 0x80 0x00 = 16384; 0xFF 0xFF 0xFF 0x7F = 0x0FFFFFFF, the largest 4-byte number.
    const Bytes body =
        concat({{0x81, 0x80, 0x00, 0x90, 1, 1}, {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 2, 2}, kEndOfTrack});
    const MidiFile file = MidiFile::parse(concat({header(0, 1, 96), track(body)}));
    ASSERT_EQ(file.events().size(), 2u);
    EXPECT_EQ(file.events()[0].tick, 16384u);
    // Ticks are running sums, so the largest delta is added to the 16384 already reached.
    EXPECT_EQ(file.events()[1].tick, 16384u + 0x0FFFFFFFu);
}

TEST(MidiFile, ReadsSmpteDivision) {
    // Division high byte -25 (0xE7): 25 frames per second, 40 ticks per frame.
    const MidiFile file = MidiFile::parse(concat({header(0, 1, 0xE728), track(kEndOfTrack)}));
    EXPECT_TRUE(file.division().smpte);
    EXPECT_EQ(file.division().framesPerSecond, 25);
    EXPECT_EQ(file.division().ticksPerFrame, 40);
}

struct MalformedCase {
    const char* what;
    Bytes bytes;
    const char* message;  // expected part of the error text
};

class MidiFileMalformed : public ::testing::TestWithParam<MalformedCase> {};

// Catches only MidiFileError; another exception type leaves the test body and is reported by the
// framework as a failure.
TEST_P(MidiFileMalformed, IsRefusedWithItsMessage) {
    const MalformedCase& c = GetParam();
    try {
        MidiFile::parse(c.bytes);
        FAIL() << c.what << ": accepted";
    } catch (const MidiFileError& error) {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
            << c.what << ": message was \"" << error.what() << "\"";
    }
}

namespace {

Bytes withHeaderLength(std::uint32_t length) {
    Bytes h = header(0, 1, 96);
    // Bytes 4 to 7 hold the chunk length, highest byte first, so this sets the lowest one and
    // works for lengths below 256. The header's real data stays 6 bytes long.
    h[7] = static_cast<std::uint8_t>(length);
    return concat({h, track(kEndOfTrack)});
}

Bytes oneTrack(const Bytes& body) { return concat({header(0, 1, 96), track(body)}); }

// The track body is 4 bytes of note on and 4 of end of track. Cutting 3 leaves 5 bytes behind a
// length field that still says 8.
Bytes truncatedTrack() {
    Bytes file = oneTrack(concat({{0x00, 0x90, 60, 100}, kEndOfTrack}));
    file.resize(file.size() - 3);
    return file;
}

// Offsets in the messages count from the start of the file: the header chunk takes 14 bytes and
// the track's own header 8, so a track body starts at 22. A fault in the first delta is reported
// there, and a bad status after a one-byte delta at 23. The SMPTE row has the high byte 0xE0,
// which is -32 as a signed byte, hence 32 frames per second.
const MalformedCase kMalformed[] = {
    {"empty", {}, "bad header: file is 0 bytes"},
    {"wrong magic", concat({{'R', 'I', 'F', 'F'}, Bytes(10, 0)}),
     "bad header: expected 'MThd', found 'RIFF'"},
    {"short header chunk", withHeaderLength(5), "bad header: length 5, expected at least 6"},
    {"header past end", withHeaderLength(200), "bad header: length 200 runs past the end"},
    {"type 2", concat({header(2, 1, 96), track(kEndOfTrack)}), "type 2 is not supported"},
    {"no tracks", header(1, 0, 96), "bad header: no tracks"},
    {"type 0 with two tracks", concat({header(0, 2, 96), track(kEndOfTrack), track(kEndOfTrack)}),
     "type 0 file announces 2 tracks"},
    {"division 0", concat({header(0, 1, 0), track(kEndOfTrack)}), "division is 0"},
    {"bad SMPTE rate", concat({header(0, 1, 0xE028), track(kEndOfTrack)}),
     "SMPTE division with 32 frames per second"},
    {"missing track", concat({header(1, 2, 96), track(kEndOfTrack)}),
     "truncated file: header announces 2 tracks, found 1"},
    {"track past end of file", truncatedTrack(), "truncated track 0: chunk length 8"},
    {"partial chunk header", concat({header(0, 1, 96), {'M', 'T', 'r'}}),
     "truncated chunk header at offset 14"},
    {"event past end of track", oneTrack({0x00, 0x90, 60}),
     "truncated track 0: event runs past the end of the track"},
    {"variable-length number of 5 bytes", oneTrack({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 1, 1}),
     "bad variable-length number (more than 4 bytes) in track 0 at offset 22"},
    {"delta cut off", oneTrack({0x00, 0x90, 60, 1, 0x81}), "truncated track 0"},
    {"running status first", oneTrack({0x00, 0x3C, 0x40}),
     "running status without a previous status byte in track 0 at offset 23"},
    {"status byte as data", oneTrack({0x00, 0x90, 0x3C, 0x90}), "bad data byte 0x90 in track 0"},
    {"system real-time byte", oneTrack({0x00, 0xF8}), "unexpected status byte 0xF8"},
    {"tempo of 2 bytes", oneTrack({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}),
     "bad tempo event: length 2, expected 3"},
    {"meta data past end", oneTrack({0x00, 0xFF, 0x01, 0x0A, 'a', 'b'}),
     "needs 10 bytes, the track has 2 left"},
    {"sysex past end", oneTrack({0x00, 0xF0, 0x05, 0x01}), "needs 5 bytes"},
    {"fault in the second track",
     concat({header(1, 2, 96), track(kEndOfTrack), track({0x00, 0x45})}),
     "running status without a previous status byte in track 1"},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Cases, MidiFileMalformed, ::testing::ValuesIn(kMalformed),
                         HostTest::NameFromWhat());

TEST(EventSchedule, PlacesEventsOnFramesAndEndsAtTheLatestTrackEnd) {
    // 96 ticks per quarter at 120 BPM: a quarter is 22050 frames at 44100 Hz.
    const Bytes body =
        concat({{0x00, 0x90, 60, 100}, {0x60, 0x80, 60, 0}, {0x83, 0x00, 0xFF, 0x2F, 0x00}});
    const MidiFile file = MidiFile::parse(oneTrack(body));
    const Host::TempoMap tempo(file.division(), file.tempoChanges());
    const Host::EventSchedule schedule = Host::EventSchedule::build(file, tempo, 44100);
    ASSERT_EQ(schedule.events.size(), 2u);
    EXPECT_EQ(schedule.events[0], (Host::ScheduledEvent{0, {0x90, 60, 100}, 3}));
    EXPECT_EQ(schedule.events[1], (Host::ScheduledEvent{22050, {0x80, 60, 0}, 3}));
    EXPECT_EQ(schedule.endFrame, 22050 + 88200);  // 4 more quarters of rest before the track ends
}
