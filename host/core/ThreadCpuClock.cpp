/*
 * Reads the calling thread's CPU time, user plus system, from GetThreadTimes on Windows and from
 * the CLOCK_THREAD_CPUTIME_ID clock elsewhere, and brings both to nanoseconds.
 */
#include "host/core/ThreadCpuClock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

namespace Host {

#ifdef _WIN32

std::int64_t threadCpuNanoseconds() noexcept {
    constexpr std::int64_t kNanosecondsPerTick = 100;  // FILETIME counts 100 ns steps
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) {
        return 0;
    }
    const auto ticks = [](const FILETIME& time) {
        // The halves join as unsigned 64-bit: high 1 and low 0 give 4294967296 ticks, about 429.5
        // s.
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                         time.dwLowDateTime);
    };
    return (ticks(kernel) + ticks(user)) * kNanosecondsPerTick;
}

#else

std::int64_t threadCpuNanoseconds() noexcept {
    constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) {
        // A failed query reads as 0, not as an error.
        return 0;
    }
    return static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

#endif

}  // namespace Host
