// The audio calls never allocate: global operator new and delete are replaced in this test
// binary by versions that count while a test asks them to.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "AudioTestSupport.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* allocate(std::size_t size, std::size_t alignment) {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (size == 0) {
        size = 1;
    }
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else {
        p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size, 0); }
void* operator new[](std::size_t size) { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) {
    return allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return allocate(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using Audio::ModDestination;
using Audio::ModSource;

TEST(Allocation, NoteEventsAndRenderingAllocateNothing) {
    auto model = AudioTest::makeModel();
    AudioTest::plainVoice(*model);
    AudioTest::choose(*model, Param::Osc2Type, kNoiseOscillator);
    AudioTest::choose(*model, Param::Osc3Type, static_cast<int>(Slot::Wavetable1));
    AudioTest::choose(*model, Param::Lfo1Type, 1);
    AudioTest::choose(*model, Param::MasterLfo1Type, 3);
    AudioTest::setRoute(*model, 0, ModSource::Lfo1, ModDestination::TonePitch);
    AudioTest::setRoute(*model, 1, ModSource::Eg1, ModDestination::Filter1Cutoff);
    AudioTest::setRoute(*model, 2, ModSource::MasterLfo1, ModDestination::TonePan);
    AudioTest::setRoute(*model, 3, ModSource::Velocity, ModDestination::ToneVolume);
    ToneEngine engine(*model);
    std::vector<double> left(Audio::kMaxBlock), right(Audio::kMaxBlock);

    allocations = 0;
    counting = true;
    for (int type = 0; type < Audio::kNumFilterTypes; ++type) {
        model->writeChoice(index(Param::Filter1Type), type);
        model->writeChoice(index(Param::Filter2Type), Audio::kNumFilterTypes - 1 - type);
        engine.noteOn(40 + type, 100, 3);
        engine.render(left.data(), right.data(), 512);
        engine.noteOff(40 + type, 100);
        engine.render(left.data(), right.data(), Audio::kMaxBlock);
    }
    engine.allNotesOff(0);
    engine.render(left.data(), right.data(), 64);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
