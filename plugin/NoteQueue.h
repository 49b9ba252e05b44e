// The note events of the coming block, decoded from the host's MIDI and kept until the block is
// rendered, so that long host blocks can be served in slices.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vst2/Vst2Abi.h"

enum class NoteEventKind : std::uint8_t { NoteOn, NoteOff, AllNotesOff };

struct NoteEvent {
    std::int32_t offset;  // frame in the coming host block
    NoteEventKind kind;
    std::uint8_t note;
    std::uint8_t velocity;
};

// Holds kEventsPerFrame events per frame of the announced block (at least kMinCapacity, at most
// kMaxCapacity). A queue that is full still takes every release: a note-off or all-notes-off
// takes the place of the latest note-on, so a lost event can never leave a voice sounding.
class NoteQueue {
public:
    static constexpr int kMinCapacity = 4096;
    static constexpr int kMaxCapacity = 1 << 18;  // what a block of 65536 frames gets
    static constexpr int kEventsPerFrame = 4;

    NoteQueue();

    // Makes room for the events of host blocks of this many frames (never shrinks). Allocates:
    // user-interface thread, while the host is not processing (effSetBlockSize). Keeps the room
    // it has when the allocation fails.
    void reserveForBlock(std::int32_t frames) noexcept;

    // Decodes one host event list and appends the note events. Audio thread, no allocation.
    void decode(const VstEvents& list) noexcept;
    void push(const NoteEvent& event) noexcept;
    // Clamps every offset into 0..frames-1 and orders the events by offset, keeping the list order
    // of events at the same offset. Audio thread, no allocation.
    void prepare(int frames) noexcept;
    void clear() noexcept {
        count_ = 0;
        noteOnSearch_ = 0;
    }

    int size() const noexcept { return count_; }
    const NoteEvent& operator[](int i) const noexcept {
        return events_[static_cast<std::size_t>(i)];
    }

private:
    // A release met a full queue: it replaces the latest note-on, or, with none left, joins the
    // last release as an all-notes-off at the later of the two offsets.
    void pushReleaseWhenFull(const NoteEvent& event) noexcept;

    std::unique_ptr<NoteEvent[]> events_;
    std::unique_ptr<NoteEvent[]> scratch_;  // merge space for the stable sort
    int capacity_ = 0;
    int count_ = 0;
    // Entries at and after this index hold no note-on once the queue has been full (searched
    // downwards, so a flood of releases costs one pass over the queue).
    int noteOnSearch_ = 0;
};
