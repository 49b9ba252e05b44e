// Fuzz target: the MIDI-file reader and the frame schedule built from what it reads.
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/io/EventSchedule.h"
#include "host/io/MidiFile.h"
#include "host/io/TempoMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const Host::MidiFile file = Host::MidiFile::parse(std::span(data, size));
        const Host::TempoMap tempo(file.division(), file.tempoChanges());
        const Host::EventSchedule schedule = Host::EventSchedule::build(file, tempo, 44100);
        // Frames never go backwards and never go negative.
        std::int64_t previous = 0;
        for (const Host::ScheduledEvent& e : schedule.events) {
            if (e.frame < previous) __builtin_trap();
            previous = e.frame;
        }
        (void)tempo.quartersAt(static_cast<double>(schedule.endFrame) / 44100.0);
    } catch (const Host::MidiFileError&) {
        // Refused files are the expected outcome for most inputs.
    }
    return 0;
}
