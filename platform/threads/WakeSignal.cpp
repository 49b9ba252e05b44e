/*
 * Hands a raise from one thread to a waiting one, through a Win32 event or a semaphore elsewhere.
 * The raise is kept until waitFor takes it, so one that comes before the wait is not lost.
 */
#include "platform/threads/WakeSignal.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>

// The two FALSE arguments make the event auto-reset and initially unsignalled, so a successful
// wait clears it.
WakeSignal::WakeSignal() : event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    if (event == nullptr) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "CreateEventW");
    }
}

WakeSignal::~WakeSignal() { CloseHandle(event); }

void WakeSignal::raise() noexcept { SetEvent(event); }

bool WakeSignal::waitFor(std::chrono::milliseconds limit) noexcept {
    return WaitForSingleObject(event, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
}

#else

void WakeSignal::raise() noexcept { semaphore.release(); }

bool WakeSignal::waitFor(std::chrono::milliseconds limit) noexcept {
    return semaphore.try_acquire_for(limit);
}

#endif
