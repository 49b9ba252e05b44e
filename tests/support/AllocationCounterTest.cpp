// The counter itself counts, so that the zero-allocation checks elsewhere can fail.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

#include "AllocationCounter.h"

TEST(AllocationCounter, CountsEveryKindOfAllocation) {
    const AllocationCounter::Scope counted;
    auto single = std::make_unique<int>(1);
    auto array = std::make_unique<int[]>(8);
    struct alignas(64) Wide {
        char bytes[64];
    };
    auto wide = std::make_unique<Wide>();
    std::vector<double> grown(100);
    EXPECT_EQ(counted.allocations(), 4u);
}
