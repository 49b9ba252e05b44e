// The note events of the coming block, decoded from the host's MIDI and kept in a fixed-capacity
// queue until the block is rendered, so that long host blocks can be served in slices.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vst2/Vst2Abi.h"

enum class NoteEventKind : std::uint8_t { NoteOn, NoteOff, AllNotesOff };

struct NoteEvent {
    std::int32_t offset;  // frame in the coming host block
    NoteEventKind kind;
    std::uint8_t note;
    std::uint8_t velocity;
};

class NoteQueue {
public:
    static constexpr int kCapacity = 2048;

    // Decodes one host event list and appends the note events; events past the capacity are
    // dropped. Audio thread, no allocation.
    void decode(const VstEvents& events) noexcept;
    void push(const NoteEvent& event) noexcept;
    // Clamps every offset into 0..frames-1 and orders the events by offset, keeping the list order
    // of events at the same offset. Audio thread, no allocation.
    void prepare(int frames) noexcept;
    void clear() noexcept { count_ = 0; }

    int size() const noexcept { return count_; }
    const NoteEvent& operator[](int i) const noexcept { return events_[static_cast<std::size_t>(i)]; }

private:
    std::array<NoteEvent, kCapacity> events_{};
    std::array<NoteEvent, kCapacity> scratch_{};  // merge space for the stable sort
    int count_ = 0;
};
