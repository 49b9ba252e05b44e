/*
 * Parses a Standard MIDI File image in one pass over the bytes. MidiFile::parse checks the header,
 * then walks the chunks and gives each MTrk chunk to a TrackReader of its own, which appends to
 * the event and tempo lists shared by all tracks and raises the common end tick. Ticks count from
 * zero in every track, so the lists are in time order only after the final stable sorts. A fault
 * throws MidiFileError at once, so a caller gets a complete MidiFile or none.
 */
#include "host/io/MidiFile.h"

#include <algorithm>
#include <cstdio>

namespace Host {

namespace {

constexpr std::size_t kChunkHeaderSize = 8;    // four-character type + 32-bit length
constexpr std::uint32_t kMinHeaderLength = 6;  // format, track count, division
constexpr int kMaxVlqBytes = 4;                // variable-length numbers hold 28 bits
constexpr std::uint8_t kMetaEvent = 0xFF;
constexpr std::uint8_t kSysExEvent = 0xF0;
constexpr std::uint8_t kSysExEscape = 0xF7;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaSetTempo = 0x51;
// The tempo is a 24-bit number: 07 A1 20 is 500000 microseconds per quarter note.
constexpr std::uint32_t kTempoLength = 3;
constexpr std::uint16_t kSmpteFlag = 0x8000;

std::string hexByte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// Bytes outside printable ASCII become '?', which keeps error messages readable. Comparing the
// result with "MThd" or "MTrk" stays exact, as neither contains a '?'.
std::string fourChars(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t b : bytes) {
        text += (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '?';
    }
    return text;
}

// Does no bounds check: callers make sure that at + count lies inside bytes. A count above 4 would
// shift the leading bytes out. 01 E0 gives 480.
std::uint32_t readBigEndian(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

// Reads the events of one track chunk; positions in messages are offsets into the whole file.
class TrackReader {
public:
    // The track is the half-open range from begin to end. The caller must have checked end against
    // the file size, since the reader tests positions against trackEnd only.
    TrackReader(std::span<const std::uint8_t> file, std::size_t begin, std::size_t end, int track)
        : fileBytes(file), pos(begin), trackEnd(end), trackIndex(track) {}

    // Consumes the track, so it is good for one call. The lists are appended to, not cleared,
    // because earlier tracks' events are already in them.
    void read(std::vector<MidiEvent>& events, std::vector<TempoChange>& tempos,
              std::uint64_t& endTick) {
        std::uint64_t tick = 0;
        std::uint8_t runningStatus = 0;
        while (pos < trackEnd) {
            // Each delta counts from the event before it, whatever its type, so it is added before
            // the type is known, even for events that are then skipped. Deltas 0, 480, 240 give
            // ticks 0, 480, 720.
            tick += readVariableLength();
            const std::size_t eventOffset = pos;
            std::uint8_t status = nextByte();
            // A byte below 0x80 cannot be a status, so the last channel status applies again. In
            // 90 3C 64 00 40 64 the second event has delta 00 and starts with 40: another 90
            // message, with data 40 64.
            if (status < 0x80) {
                if (runningStatus == 0) {
                    fail("running status without a previous status byte", eventOffset);
                }
                status = runningStatus;
                --pos;  // the byte read is the first data byte
            }
            if (status == kMetaEvent) {
                const std::uint8_t type = nextByte();
                const std::uint32_t length = readVariableLength();
                const std::size_t dataOffset = pos;
                // Skipping first proves that the data lies inside the track, so the tempo can then
                // be read at dataOffset without another check.
                skip(length, eventOffset);
                if (type == kMetaSetTempo) {
                    if (length != kTempoLength) {
                        fail("bad tempo event: length " + std::to_string(length) + ", expected 3",
                             eventOffset);
                    }
                    tempos.push_back({tick, readBigEndian(fileBytes, dataOffset, kTempoLength)});
                } else if (type == kMetaEndOfTrack) {
                    // Whatever follows in the chunk is ignored. The delta of this event is already
                    // in tick, so a track may end later than its last note.
                    break;
                }
            } else if (status == kSysExEvent || status == kSysExEscape) {
                skip(readVariableLength(), eventOffset);
            } else if (status >= 0xF0) {
                fail("unexpected status byte " + hexByte(status), eventOffset);
            } else {
                // Only channel messages set the running status; meta and SysEx events leave it as
                // it was.
                runningStatus = status;
                MidiEvent event;
                event.tick = tick;
                event.status = status;
                event.track = static_cast<std::uint16_t>(trackIndex);
                event.data1 = dataByte();
                // The low four bits are the channel, so they are masked off to compare message
                // types: C5 is a program change like C0.
                const std::uint8_t kind = status & 0xF0;
                const bool oneDataByte = kind == 0xC0 || kind == 0xD0;  // program, pressure
                event.size = oneDataByte ? 2 : 3;
                if (!oneDataByte) {
                    event.data2 = dataByte();
                }
                events.push_back(event);
            }
        }
        // The maximum, because the value is shared and an earlier track may have ended later.
        endTick = std::max(endTick, tick);
    }

private:
    // Being noreturn lets readVariableLength end in a call to it without returning a value.
    [[noreturn]] void fail(const std::string& what, std::size_t offset) const {
        throw MidiFileError(what + " in track " + std::to_string(trackIndex) + " at offset " +
                            std::to_string(offset));
    }

    std::uint8_t nextByte() {
        if (pos >= trackEnd) {
            throw MidiFileError("truncated track " + std::to_string(trackIndex) +
                                ": event runs past the end of the track at offset " +
                                std::to_string(pos));
        }
        return fileBytes[pos++];
    }

    std::uint8_t dataByte() {
        const std::size_t at = pos;
        const std::uint8_t value = nextByte();
        if (value >= 0x80) {
            fail("bad data byte " + hexByte(value), at);
        }
        return value;
    }

    // Compares with the bytes left instead of adding length to pos, so a huge length cannot wrap
    // around. This relies on pos never passing trackEnd, which nextByte and this check ensure.
    void skip(std::uint32_t length, std::size_t eventOffset) {
        if (length > trackEnd - pos) {
            throw MidiFileError("truncated track " + std::to_string(trackIndex) +
                                ": event at offset " + std::to_string(eventOffset) + " needs " +
                                std::to_string(length) + " bytes, the track has " +
                                std::to_string(trackEnd - pos) + " left");
        }
        pos += length;
    }

    // Seven bits per byte, highest first; a set top bit means another byte follows. 83 60 gives 3
    // * 128 + 96 = 480. A fourth byte that still has its top bit set is an error.
    std::uint32_t readVariableLength() {
        const std::size_t start = pos;
        std::uint32_t value = 0;
        for (int i = 0; i < kMaxVlqBytes; ++i) {
            const std::uint8_t b = nextByte();
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) {
                return value;
            }
        }
        fail("bad variable-length number (more than 4 bytes)", start);
    }

    std::span<const std::uint8_t> fileBytes;
    std::size_t pos;
    std::size_t trackEnd;
    int trackIndex;
};

// With the top bit clear the word is ticks per quarter note. With it set, the high byte is the
// negated frame rate and the low byte the ticks per frame: E7 28 is -25 and 40, so 25 frames per
// second with 40 ticks each.
MidiDivision readDivision(std::uint16_t word) {
    MidiDivision division;
    if (word & kSmpteFlag) {
        division.smpte = true;
        const int fps = -static_cast<int>(static_cast<std::int8_t>(word >> 8));
        if (fps != 24 && fps != 25 && fps != 29 && fps != 30) {
            throw MidiFileError("bad header: SMPTE division with " + std::to_string(fps) +
                                " frames per second (24, 25, 29 or 30 expected)");
        }
        division.framesPerSecond = static_cast<std::uint8_t>(fps);
        division.ticksPerFrame = static_cast<std::uint8_t>(word & 0xFF);
        if (division.ticksPerFrame == 0) {
            throw MidiFileError("bad header: SMPTE division with 0 ticks per frame");
        }
    } else {
        if (word == 0) {
            throw MidiFileError("bad header: division is 0 ticks per quarter note");
        }
        division.ticksPerQuarter = word;
    }
    return division;
}

}  // namespace

MidiFile MidiFile::parse(std::span<const std::uint8_t> bytes) {
    // The 14 bytes required here cover the fixed offsets read below, up to the division at 12 and
    // 13.
    if (bytes.size() < kChunkHeaderSize + kMinHeaderLength) {
        throw MidiFileError("bad header: file is " + std::to_string(bytes.size()) +
                            " bytes, too short for a MIDI file header");
    }
    if (fourChars(bytes.first(4)) != "MThd") {
        throw MidiFileError("bad header: expected 'MThd', found '" + fourChars(bytes.first(4)) +
                            "'");
    }
    const std::uint32_t headerLength = readBigEndian(bytes, 4, 4);
    if (headerLength < kMinHeaderLength) {
        throw MidiFileError("bad header: length " + std::to_string(headerLength) +
                            ", expected at least 6");
    }
    // A header longer than 6 bytes is accepted: its extra bytes are passed over when pos is set
    // from headerLength.
    if (headerLength > bytes.size() - kChunkHeaderSize) {
        throw MidiFileError("bad header: length " + std::to_string(headerLength) +
                            " runs past the end of the file");
    }

    MidiFile file;
    file.smfFormat = static_cast<int>(readBigEndian(bytes, 8, 2));
    const int announcedTracks = static_cast<int>(readBigEndian(bytes, 10, 2));
    file.timeDivision = readDivision(static_cast<std::uint16_t>(readBigEndian(bytes, 12, 2)));
    if (file.smfFormat != 0 && file.smfFormat != 1) {
        throw MidiFileError("bad header: type " + std::to_string(file.smfFormat) +
                            " is not supported (only types 0 and 1)");
    }
    if (announcedTracks == 0) {
        throw MidiFileError("bad header: no tracks");
    }
    if (file.smfFormat == 0 && announcedTracks != 1) {
        throw MidiFileError("bad header: type 0 file announces " + std::to_string(announcedTracks) +
                            " tracks, expected 1");
    }

    // Track chunks follow the header; chunks of other types are skipped as the format asks.
    std::size_t pos = kChunkHeaderSize + headerLength;
    int track = 0;
    // Stops once the announced number of tracks is read, so bytes after the last one are not
    // looked at.
    while (track < announcedTracks) {
        // pos never exceeds the file size, because the header length and every chunk length are
        // checked against the bytes left; the subtraction therefore cannot wrap.
        if (bytes.size() - pos < kChunkHeaderSize) {
            if (pos == bytes.size()) {
                throw MidiFileError("truncated file: header announces " +
                                    std::to_string(announcedTracks) + " tracks, found " +
                                    std::to_string(track));
            }
            throw MidiFileError("truncated chunk header at offset " + std::to_string(pos));
        }
        const std::string type = fourChars(bytes.subspan(pos, 4));
        const std::uint32_t length = readBigEndian(bytes, pos + 4, 4);
        const std::size_t dataStart = pos + kChunkHeaderSize;
        if (length > bytes.size() - dataStart) {
            throw MidiFileError("truncated track " + std::to_string(track) + ": chunk length " +
                                std::to_string(length) + " at offset " + std::to_string(pos) +
                                " runs past the end of the file (" +
                                std::to_string(bytes.size() - dataStart) + " bytes left)");
        }
        if (type == "MTrk") {
            TrackReader(bytes, dataStart, dataStart + length, track)
                .read(file.eventList, file.tempoList, file.finalTick);
            // Only MTrk chunks count, so track numbers in events and messages have no gaps where
            // another chunk was skipped.
            ++track;
        }
        // Advances by the chunk's length, not by how far the reader got, as an end-of-track event
        // may come before the chunk's end.
        pos = dataStart + length;
    }
    file.declaredTracks = track;

    auto byTick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
    // Events were appended track by track, and a stable sort keeps that order at equal ticks. An
    // unstable one could swap a note-off and a note-on at the same tick.
    std::stable_sort(file.eventList.begin(), file.eventList.end(), byTick);
    std::stable_sort(file.tempoList.begin(), file.tempoList.end(), byTick);
    return file;
}

}  // namespace Host
