// A Standard MIDI File (types 0 and 1) read from memory into one time-ordered list of events.
// Pure: no I/O, so that it can be fuzzed and tested on byte strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Host {

// Raised for a file that cannot be read; the message says what is wrong and where.
class MidiFileError : public std::runtime_error {
public:
    explicit MidiFileError(const std::string& message) : std::runtime_error(message) {}
};

// One channel message (note on/off, controller, ...) at its position in ticks.
struct MidiEvent {
    std::uint64_t tick = 0;   // absolute position in ticks from the start of the song
    std::uint8_t status = 0;  // status byte 0x80..0xEF (running status already resolved)
    std::uint8_t data1 = 0;   // first data byte (0..127)
    std::uint8_t data2 = 0;   // second data byte (0..127), 0 for one-byte messages
    std::uint8_t size = 0;    // bytes in the message: 2 or 3
    std::uint16_t track = 0;  // index of the track chunk the event came from

    bool operator==(const MidiEvent&) const = default;
};

// A "set tempo" meta event.
struct TempoChange {
    std::uint64_t tick = 0;              // absolute position in ticks
    std::uint32_t microsPerQuarter = 0;  // µs per quarter note (500000 = 120 BPM)

    bool operator==(const TempoChange&) const = default;
};

// Time base of the file, from the header's division word.
struct MidiDivision {
    bool smpte = false;                 // true: frames per second × ticks per frame
    std::uint16_t ticksPerQuarter = 0;  // metrical time (smpte false), 1..32767
    std::uint8_t framesPerSecond = 0;   // 24, 25, 29 (29.97 drop-frame) or 30 (smpte true)
    std::uint8_t ticksPerFrame = 0;     // subframe resolution (smpte true), 1..255
};

class MidiFile {
public:
    // Reads a whole file image; throws MidiFileError naming the fault.
    static MidiFile parse(std::span<const std::uint8_t> bytes);

    int format() const { return smfFormat; }
    int trackCount() const { return declaredTracks; }
    const MidiDivision& division() const { return timeDivision; }
    // Channel messages of all tracks, ordered by tick, then track, then file order.
    const std::vector<MidiEvent>& events() const { return eventList; }
    // Tempo changes of all tracks in tick order (later track wins at the same tick).
    const std::vector<TempoChange>& tempoChanges() const { return tempoList; }
    // Position of the latest end of any track (its last event or end-of-track meta event).
    std::uint64_t endTick() const { return finalTick; }

private:
    int smfFormat = 0;
    int declaredTracks = 0;
    MidiDivision timeDivision;
    std::vector<MidiEvent> eventList;
    std::vector<TempoChange> tempoList;
    std::uint64_t finalTick = 0;
};

}  // namespace Host
