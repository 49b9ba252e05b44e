// The channel messages of a MIDI file placed on sample frames at a given rate.
// Pure: no I/O.
#pragma once

#include <cstdint>
#include <vector>

#include "host/io/MidiFile.h"
#include "host/io/TempoMap.h"

namespace Host {

struct ScheduledEvent {
    std::int64_t frame = 0;      // frame from the start of the song at which it sounds
    std::uint8_t bytes[3] = {};  // status and data bytes
    std::uint8_t size = 0;       // 2 or 3

    bool operator==(const ScheduledEvent&) const = default;
};

struct EventSchedule {
    std::vector<ScheduledEvent> events;  // in frame order
    std::int64_t endFrame = 0;           // frame of the last event or the latest end of a track

    static EventSchedule build(const MidiFile& file, const TempoMap& tempo,
                               std::uint32_t sampleRate);
};

}  // namespace Host
