// A VST 2 event list of fixed capacity, filled from LV2 MIDI events on the audio thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/vst2/Vst2Abi.h"

namespace Lv2 {

class EventList {
public:
    static constexpr int kCapacity = 2048;

    EventList() {
        for (std::size_t i = 0; i < kCapacity; ++i) layout.events[i] = &storage[i].event;
    }
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;

    // Adds one MIDI message at a frame of the block; the first three bytes are kept, as a VST 2
    // MIDI event holds them. False when full. Audio thread, no allocation.
    bool add(std::int32_t frame, const std::uint8_t* bytes, std::size_t size) noexcept {
        if (count >= kCapacity) return false;
        VstMidiEvent& e = storage[static_cast<std::size_t>(count++)].midi;
        e = VstMidiEvent{};
        e.type = kVstMidiType;
        e.byteSize = static_cast<VstInt32>(sizeof(VstMidiEvent));
        e.deltaFrames = frame;
        for (std::size_t i = 0; i < 3 && i < size; ++i) e.midiData[i] = static_cast<char>(bytes[i]);
        return true;
    }
    void clear() noexcept { count = 0; }
    int size() const noexcept { return count; }

    // The list as the VST 2 interface passes it: a count, a reserved word and the pointers.
    VstEvents* list() noexcept {
        layout.numEvents = count;
        return reinterpret_cast<VstEvents*>(&layout);
    }

private:
    union Slot {
        VstEvent event;
        VstMidiEvent midi;
    };
    // VstEvents with room for every pointer, as hosts lay it out.
    struct Layout {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[kCapacity];
    };
    static_assert(offsetof(Layout, events) == offsetof(VstEvents, events));

    Layout layout{};
    std::array<Slot, kCapacity> storage{};
    int count = 0;
};

}  // namespace Lv2
