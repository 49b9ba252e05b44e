/*
 * Wraps a recursive mutex and tracks its owner, so that a blocking lock by the audio thread counts
 * as a wait unless that thread already holds it.
 */
#include "model/EditMutex.h"

void EditMutex::lock() {
    const std::thread::id self = std::this_thread::get_id();
    if (self == audio.load(std::memory_order_relaxed) &&
        owner.load(std::memory_order_relaxed) != self) {
        waits.fetch_add(1, std::memory_order_relaxed);
    }
    mutex.lock();
    if (depth++ == 0) owner.store(self, std::memory_order_relaxed);
}

bool EditMutex::try_lock() noexcept {
    if (!mutex.try_lock()) return false;
    if (depth++ == 0) owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    return true;
}

void EditMutex::unlock() noexcept {
    // Cleared before the release; afterwards it could wipe out the next holder's id.
    if (--depth == 0) owner.store(std::thread::id{}, std::memory_order_relaxed);
    mutex.unlock();
}
