// Counts the heap allocations of this test binary, to show that a call allocates nothing.
#pragma once

#include <cstddef>

namespace AllocationCounter {

std::size_t count() noexcept;  // allocations made so far

}  // namespace AllocationCounter
