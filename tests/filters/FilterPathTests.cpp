// The filters' SSE2 and AVX2 kernels give the same bits: groups of every size, every resonant
// type and operation, with voices of their own inputs and voices sharing one (a Master LFO
// route), state included.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FilterTestSupport.h"
#include "audio/Simd.h"

namespace FilterTest {
namespace {

using Audio::Simd::Path;

// Restores the active path when a test ends.
class PathGuard {
public:
    PathGuard() : before(Audio::Simd::active().path) {}
    ~PathGuard() { Audio::Simd::use(before); }

private:
    Path before;
};

struct Voice {
    std::unique_ptr<Audio::FilterBank> bank;
    Stereo out;
};

// Blocks of `voices` voices filtered by group calls on `path`; the outputs of every block of
// every voice, in order. Voices 0, 2 and 3 share their cutoff and resonance arrays' values.
std::vector<std::vector<double>> filterOn(Path path, SynthModel& model, FilterType type,
                                          Operation op, int voices) {
    Audio::Simd::use(path);
    std::vector<Voice> lanes(voices);
    for (Voice& v : lanes) {
        v.bank = std::make_unique<Audio::FilterBank>(model, 0);
    }
    std::vector<std::vector<double>> outputs;
    const bool cutoffMod = op == Operation::CutoffMod || op == Operation::BothMod;
    const bool resonanceMod = op == Operation::ResonanceMod || op == Operation::BothMod;
    for (int block = 0; block < 4; ++block) {
        const int n = block == 2 ? 37 : 256;
        std::vector<std::vector<double>> cutoff(voices), resonance(voices);
        std::vector<Filter*> filters;
        std::vector<Audio::FilterJob> jobs;
        for (int v = 0; v < voices; ++v) {
            const unsigned seed = static_cast<unsigned>(block * 16 + ((v == 2 || v == 3) ? 0 : v));
            lanes[v].out = stereoNoise(n, seed + 100, 0.5);
            cutoff[v] = noise(n, seed + 7, 0.5);
            resonance[v] = noise(n, seed + 9, 0.5);
            for (int i = 0; i < n; ++i) {
                // Held stretches too: an envelope in sustain repeats one value.
                cutoff[v][i] = (i >= 100 && i < 180) ? 0.7 : cutoff[v][i] + 0.5;
                resonance[v][i] += 0.5;
            }
            filters.push_back(&lanes[v].bank->byType(type));
            jobs.push_back({lanes[v].out.left.data(), lanes[v].out.right.data(), n,
                            cutoffMod ? cutoff[v].data() : nullptr,
                            resonanceMod ? resonance[v].data() : nullptr, cutoff[v][0],
                            resonance[v][0]});
        }
        filters[0]->processGroup(filters.data(), jobs.data(), voices);
        for (const Voice& v : lanes) {
            outputs.push_back(v.out.left);
            outputs.push_back(v.out.right);
        }
    }
    return outputs;
}

class FilterPathTest : public FilterFixture {};

TEST_F(FilterPathTest, EveryKernelPathGivesTheBitsOfSse2) {
    if (!Audio::Simd::supported(Path::Avx2)) {
        GTEST_SKIP() << "this processor has no AVX2";
    }
    PathGuard guard;
    for (FilterType type : allTypes()) {
        if (type < FilterType::Chamberlin12dBLP) {
            continue;  // the one-pole filters have no kernels of their own
        }
        for (Operation op : kAllOperations) {
            // Up to two full groups and a part of a third.
            for (int voices = 1; voices <= 2 * Audio::kMaxFilterLanes + 3; ++voices) {
                const auto sse2 = filterOn(Path::Sse2, model(), type, op, voices);
                for (const Path path : {Path::Avx2, Path::Avx512}) {
                    if (!Audio::Simd::supported(path)) {
                        continue;
                    }
                    SCOPED_TRACE(::testing::Message()
                                 << typeName(type) << " operation " << static_cast<int>(op) << ", "
                                 << voices << " voices on " << Audio::Simd::name(path));
                    ASSERT_EQ(sse2, filterOn(path, model(), type, op, voices));
                }
            }
        }
    }
}

}  // namespace
}  // namespace FilterTest
