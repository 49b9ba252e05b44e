/*
 * Copies a file's events in their order, turning ticks into frames through the tempo map. Nothing
 * is sorted here, so frame order rests on the order of the file's events.
 */
#include "host/io/EventSchedule.h"

#include <algorithm>

namespace Host {

EventSchedule EventSchedule::build(const MidiFile& file, const TempoMap& tempo,
                                   std::uint32_t sampleRate) {
    EventSchedule schedule;
    schedule.events.reserve(file.events().size());
    for (const MidiEvent& e : file.events()) {
        ScheduledEvent s;
        s.frame = tempo.frameAt(e.tick, sampleRate);
        s.bytes[0] = e.status;
        s.bytes[1] = e.data1;
        s.bytes[2] = e.data2;
        s.size = e.size;
        schedule.events.push_back(s);
    }
    schedule.endFrame = tempo.frameAt(file.endTick(), sampleRate);
    // Without events the end tick alone counts; back() needs a non-empty vector.
    if (!schedule.events.empty()) {
        schedule.endFrame = std::max(schedule.endFrame, schedule.events.back().frame);
    }
    return schedule;
}

}  // namespace Host
