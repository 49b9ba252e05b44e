// CPU time of the calling thread: what a measurement of a plug-in's processing counts, without
// the time other programs or threads take from the same cores.
#pragma once

#include <cstdint>

namespace Host {

// Nanoseconds of CPU time (user and system) the calling thread has used since it started.
// Windows counts in steps of the scheduler's tick (about 16 ms): measure longer spans there.
// Any thread.
std::int64_t threadCpuNanoseconds() noexcept;

}  // namespace Host
