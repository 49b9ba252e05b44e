// Counts the heap allocations of a test binary that links this library, to show that a call
// allocates nothing: the global allocation functions are replaced by counting ones.
#pragma once

#include <cstddef>

namespace AllocationCounter {

// Allocations made so far, by any thread.
std::size_t count() noexcept;

// Allocations made while this scope lived.
class Scope {
public:
    Scope() noexcept : start(count()) {}
    std::size_t allocations() const noexcept { return count() - start; }

private:
    std::size_t start;
};

}  // namespace AllocationCounter
