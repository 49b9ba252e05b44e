// No filter operation allocates: operator new is replaced for this binary and counts while armed.
#include <atomic>
#include <cstdlib>
#include <new>

#include "FilterTestSupport.h"
#include "model/Parameters.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

}  // namespace

// Kept out of line so that the compiler does not pair the inlined malloc and free itself.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace FilterTest {
namespace {

class FilterAllocation : public FilterFixture {};

TEST_F(FilterAllocation, NoOperationAllocates) {
    constexpr int n = Audio::kMaxBlock;
    Stereo block = stereoNoise(n, 80);
    const std::vector<double> cutoff = noise(n, 81, 0.5);
    const std::vector<double> resonance = noise(n, 82, 0.5);
    std::vector<Filter*> filters;
    for (FilterType type : allTypes()) {
        filters.push_back(&filter(type));
    }
    model().writeChoice(index(Param::Filter1Type),
                        static_cast<int>(FilterType::Chamberlin12dBPeak));

    allocations = 0;
    counting = true;
    for (Filter* f : filters) {
        double* l = block.left.data();
        double* r = block.right.data();
        f->reset();
        f->process(l, r, n, 0.5, 0.5);
        f->processCutoffMod(l, r, n, cutoff.data(), 0.5);
        f->processResonanceMod(l, r, n, 0.5, resonance.data());
        f->processBothMod(l, r, n, cutoff.data(), resonance.data());
    }
    bank->selected().process(block.left.data(), block.right.data(), n, 0.3, 0.3);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

// The counter itself works, so the check above can fail.
TEST(FilterAllocationCounter, CountsWhileArmed) {
    allocations = 0;
    counting = true;
    void* p = ::operator new(16);
    counting = false;
    ::operator delete(p);
    EXPECT_EQ(allocations.load(), 1);
}

}  // namespace
}  // namespace FilterTest
