// Converts MIDI ticks to time and sample frames, following the file's tempo changes exactly.
// Pure: no I/O.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "host/io/MidiFile.h"

namespace Host {

class TempoMap {
public:
    static constexpr std::uint32_t kDefaultMicrosPerQuarter = 500000;  // 120 BPM until told
    static constexpr std::int64_t kSaturated = std::numeric_limits<std::int64_t>::max();

    TempoMap(const MidiDivision& division, const std::vector<TempoChange>& changes);

    // Frame at which a tick falls, rounded to the nearest frame; kSaturated when out of range.
    std::int64_t frameAt(std::uint64_t tick, std::uint32_t sampleRate) const;
    // Time of a tick in seconds.
    double secondsAt(std::uint64_t tick) const;
    // Position in quarter notes and tempo in beats per minute at a time in seconds.
    double quartersAt(double seconds) const;
    double bpmAt(double seconds) const;

private:
    // A stretch of constant tempo starting at a tick; time in units of 1/den microseconds.
    struct Segment {
        std::uint64_t tick;   // first tick of the stretch
        std::uint64_t units;  // its start time, 1/den µs (saturates at the maximum)
        std::uint64_t num;    // length of one tick: num/den µs
    };

    std::uint64_t unitsAt(std::uint64_t tick) const;
    const Segment& segmentAtSeconds(double seconds) const;

    std::uint64_t den = 1;          // denominator of the tick length
    double ticksPerQuarter = 0.0;   // 0 for SMPTE time, which has no quarter notes
    std::vector<Segment> segments;  // in tick order, the first at tick 0
};

}  // namespace Host
