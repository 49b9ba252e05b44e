// A wake-up for one waiting thread. raise() may come from any thread, the audio thread
// included: no allocation, no lock, never waits. Each wait takes one raise (on Windows, several
// raises before a wait count as one): callers keep at most one outstanding.
//
// Windows uses an auto-reset event: libstdc++'s semaphores on mingw-w64, which has no futex,
// poll in short sleeps while they wait (a tenth of a core under wine) and can miss a release.
// Elsewhere it is a semaphore (a futex on Linux).
#pragma once

#include <chrono>

#ifndef _WIN32
#include <semaphore>
#endif

class WakeSignal {
public:
#ifdef _WIN32
    WakeSignal();  // throws std::system_error when the system has no event to give
    ~WakeSignal();
#else
    WakeSignal() = default;
    ~WakeSignal() = default;
#endif
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void raise() noexcept;
    // True when it took a raise; false after `limit` without one.
    bool waitFor(std::chrono::milliseconds limit) noexcept;

private:
#ifdef _WIN32
    void* event = nullptr;  // HANDLE of the auto-reset event
#else
    std::counting_semaphore<> semaphore{0};
#endif
};
