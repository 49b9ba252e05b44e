#include "plugin/NoteQueue.h"

#include <algorithm>
#include <new>

namespace {

// MIDI status classes (status AND 0x70): channel and bit 7 are not looked at.
constexpr int kClassMask = 0x70;
constexpr int kClassNoteOff = 0x00;
constexpr int kClassNoteOn = 0x10;
constexpr int kClassControlChange = 0x30;
constexpr int kDataMask = 0x7f;
constexpr int kControllerAllNotesOff = 123;
constexpr int kControllerMonoOn = 126;

}  // namespace

NoteQueue::NoteQueue()
    : events_(std::make_unique<NoteEvent[]>(kMinCapacity)),
      scratch_(std::make_unique<NoteEvent[]>(kMinCapacity)), capacity_(kMinCapacity) {}

void NoteQueue::reserveForBlock(std::int32_t frames) noexcept {
    const std::int64_t wanted = std::clamp<std::int64_t>(std::int64_t{frames} * kEventsPerFrame,
                                                         kMinCapacity, kMaxCapacity);
    if (wanted <= capacity_) return;
    const auto size = static_cast<std::size_t>(wanted);
    std::unique_ptr<NoteEvent[]> events;
    std::unique_ptr<NoteEvent[]> scratch;
    try {
        events = std::make_unique<NoteEvent[]>(size);
        scratch = std::make_unique<NoteEvent[]>(size);
    } catch (const std::bad_alloc&) {
        return;
    }
    std::copy(events_.get(), events_.get() + count_, events.get());
    events_ = std::move(events);
    scratch_ = std::move(scratch);
    capacity_ = static_cast<int>(wanted);
}

void NoteQueue::push(const NoteEvent& event) noexcept {
    if (count_ < capacity_) {
        events_[static_cast<std::size_t>(count_++)] = event;
        noteOnSearch_ = count_;
    } else if (event.kind != NoteEventKind::NoteOn) {
        pushReleaseWhenFull(event);
    }
    // A note-on that meets a full queue is dropped: it could only start a voice.
}

void NoteQueue::pushReleaseWhenFull(const NoteEvent& event) noexcept {
    // Every entry above the latest note-on is a release, and releases at one offset give the same
    // voices whatever their order, so the release may take the note-on's place in the list.
    while (noteOnSearch_ > 0) {
        NoteEvent& slot = events_[static_cast<std::size_t>(--noteOnSearch_)];
        if (slot.kind == NoteEventKind::NoteOn) {
            slot = event;
            return;
        }
    }
    // Only releases are queued: the last of them and this one become one all-notes-off at the
    // later offset, which releases at least the voices the two would have released.
    if (count_ == 0) return;
    NoteEvent& last = events_[static_cast<std::size_t>(count_ - 1)];
    last = {std::max(last.offset, event.offset), NoteEventKind::AllNotesOff, 0, 0};
}

void NoteQueue::decode(const VstEvents& list) noexcept {
    // The record declares two pointers and really holds numEvents of them: they are read through
    // the address of the first, not by indexing past the end of the declared array.
    const VstEvent* const* pointers = list.events;
    for (VstInt32 i = 0; i < list.numEvents; ++i) {
        const VstEvent* event = pointers[i];
        if (event == nullptr || event->type != kVstMidiType) continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const int status = static_cast<unsigned char>(midi->midiData[0]);
        const auto d1 = static_cast<std::uint8_t>(midi->midiData[1] & kDataMask);
        const auto d2 = static_cast<std::uint8_t>(midi->midiData[2] & kDataMask);
        const std::int32_t offset = midi->deltaFrames;
        switch (status & kClassMask) {
        case kClassNoteOn:
            push({offset, d2 != 0 ? NoteEventKind::NoteOn : NoteEventKind::NoteOff, d1, d2});
            break;
        case kClassNoteOff:
            push({offset, NoteEventKind::NoteOff, d1, 0});
            break;
        case kClassControlChange:
            if (d1 == kControllerAllNotesOff || d1 == kControllerMonoOn) {
                push({offset, NoteEventKind::AllNotesOff, 0, 0});
            }
            break;
        default:
            break;
        }
    }
}

void NoteQueue::prepare(int frames) noexcept {
    const std::int32_t last = frames > 0 ? frames - 1 : 0;
    for (int i = 0; i < count_; ++i) {
        auto& offset = events_[static_cast<std::size_t>(i)].offset;
        offset = std::clamp(offset, std::int32_t{0}, last);
    }
    // Bottom-up merge sort into the fixed scratch space: stable, no allocation, n log n.
    NoteEvent* from = events_.get();
    NoteEvent* to = scratch_.get();
    for (int width = 1; width < count_; width *= 2) {
        for (int lo = 0; lo < count_; lo += 2 * width) {
            const int mid = std::min(lo + width, count_);
            const int hi = std::min(lo + 2 * width, count_);
            int a = lo, b = mid, out = lo;
            while (a < mid && b < hi) {
                to[out++] = (from[b].offset < from[a].offset) ? from[b++] : from[a++];
            }
            while (a < mid) to[out++] = from[a++];
            while (b < hi) to[out++] = from[b++];
        }
        std::swap(from, to);
    }
    if (from != events_.get()) std::copy(from, from + count_, events_.get());
}
