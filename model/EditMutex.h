// The model's edit lock, kept apart from the audio thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

// The edit lock: recursive, for the non-audio threads. It knows the audio thread (the one that
// last began a block), which may only try it, and counts the times that thread waited for it.
class EditMutex {
public:
    void lock();
    bool try_lock() noexcept;
    void unlock() noexcept;

    void setAudioThread(std::thread::id id) noexcept { audio.store(id, std::memory_order_relaxed); }
    bool onAudioThread() const noexcept {
        return std::this_thread::get_id() == audio.load(std::memory_order_relaxed);
    }
    // Blocking locks taken on the audio thread; 0 while the audio path stays lock-free.
    std::uint32_t audioThreadWaits() const noexcept { return waits.load(std::memory_order_relaxed); }

private:
    std::recursive_mutex mutex;
    std::atomic<std::thread::id> audio{};  // the thread that began the last audio block
    std::atomic<std::thread::id> owner{};  // the thread holding the lock, if any
    int depth = 0;                         // nesting of the owner's holds
    std::atomic<std::uint32_t> waits{0};
};
