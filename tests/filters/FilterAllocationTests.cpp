// No filter operation allocates: this test binary counts every heap allocation.
#include "AllocationCounter.h"
#include "FilterTestSupport.h"
#include "model/Parameters.h"

namespace FilterTest {
namespace {

class FilterAllocation : public FilterFixture {};

TEST_F(FilterAllocation, NoOperationAllocates) {
    constexpr int n = Audio::kMaxBlock;
    Stereo block = stereoNoise(n, 80);
    // Whatever may allocate, from these arrays to the pointer list and the type choice below, has
    // to come before the counting scope opens.
    const std::vector<double> cutoff = noise(n, 81, 0.5);
    const std::vector<double> resonance = noise(n, 82, 0.5);
    std::vector<Filter*> filters;
    for (FilterType type : allTypes()) {
        filters.push_back(&filter(type));
    }
    model().writeChoice(index(Param::Filter1Type),
                        static_cast<int>(FilterType::Chamberlin12dBPeak));

    // Counting starts here. The loop filters one block in place over and over, so it needs no new
    // buffers, and the sample values do not matter.
    const AllocationCounter::Scope counted;
    for (Filter* f : filters) {
        double* l = block.left.data();
        double* r = block.right.data();
        f->reset();
        f->process(l, r, n, 0.5, 0.5);
        f->processCutoffMod(l, r, n, cutoff.data(), 0.5);
        f->processResonanceMod(l, r, n, 0.5, resonance.data());
        f->processBothMod(l, r, n, cutoff.data(), resonance.data());
    }
    // Covers the route through the bank's type lookup, which picks the peak filter chosen above.
    bank->selected().process(block.left.data(), block.right.data(), n, 0.3, 0.3);
    EXPECT_EQ(counted.allocations(), 0u);
}

}  // namespace
}  // namespace FilterTest
