// Several voices' filters run side by side in one group call: each voice must come out exactly
// as its own calls would leave it, state included, whatever the mix of block lengths.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FilterTestSupport.h"
#include "audio/filters/Chamberlin12dB.h"

namespace FilterTest {
namespace {

// More voices than one interleaved run takes, with empty, short and full blocks among them.
constexpr int kBlockLengths[] = {256, 0, 255, 1, 256, 200, 256, 17, 256, 256, 128};
constexpr int kVoices = sizeof kBlockLengths / sizeof kBlockLengths[0];
constexpr int kBlocks = 3;

struct Voice {
    std::unique_ptr<Audio::FilterBank> grouped;  // filtered by group calls
    std::unique_ptr<Audio::FilterBank> alone;    // filtered by its own calls
    Stereo groupedOut;
    Stereo aloneOut;
    std::vector<double> cutoff;
    std::vector<double> resonance;
};

Audio::FilterJob jobFor(Stereo& block, Operation op, const Voice& v) {
    const bool cutoffMod = op == Operation::CutoffMod || op == Operation::BothMod;
    const bool resonanceMod = op == Operation::ResonanceMod || op == Operation::BothMod;
    return {block.left.data(),
            block.right.data(),
            block.size(),
            cutoffMod ? v.cutoff.data() : nullptr,
            resonanceMod ? v.resonance.data() : nullptr,
            v.cutoff[0],
            v.resonance[0]};
}

class FilterGroupTest : public FilterFixture {
protected:
    // Filters kBlocks blocks of every voice, grouped and alone; opOf(v) picks voice v's
    // operation. Compares every sample and the state left behind (through one more block).
    template <typename OpOf>
    void expectGroupMatchesAlone(FilterType type, OpOf opOf) {
        std::vector<Voice> voices(kVoices);
        for (int v = 0; v < kVoices; ++v) {
            voices[v].grouped = std::make_unique<Audio::FilterBank>(model(), 0);
            voices[v].alone = std::make_unique<Audio::FilterBank>(model(), 0);
        }
        for (int block = 0; block <= kBlocks; ++block) {
            std::vector<Filter*> filters;
            std::vector<Audio::FilterJob> jobs;
            for (int v = 0; v < kVoices; ++v) {
                Voice& voice = voices[v];
                // The extra block is a full one for every voice: it shows the state.
                const int n = block < kBlocks ? kBlockLengths[(v + block) % kVoices] : 256;
                const unsigned seed = static_cast<unsigned>(100 * block + v);
                voice.groupedOut = stereoNoise(n, seed, 0.5);
                voice.aloneOut = voice.groupedOut;
                voice.cutoff = noise(n + 1, seed + 7, 0.5);
                voice.resonance = noise(n + 1, seed + 9, 0.5);
                for (double& c : voice.cutoff) c += 0.5;
                for (double& r : voice.resonance) r += 0.5;
                const Operation op = block < kBlocks ? opOf(v) : Operation::Process;
                filters.push_back(&voice.grouped->byType(type));
                jobs.push_back(jobFor(voice.groupedOut, op, voice));
                voice.alone->byType(type).run(jobFor(voice.aloneOut, op, voice));
            }
            filters[0]->processGroup(filters.data(), jobs.data(), kVoices);
            for (int v = 0; v < kVoices; ++v) {
                ASSERT_EQ(voices[v].groupedOut.left, voices[v].aloneOut.left)
                    << typeName(type) << " voice " << v << " block " << block;
                ASSERT_EQ(voices[v].groupedOut.right, voices[v].aloneOut.right)
                    << typeName(type) << " voice " << v << " block " << block;
            }
            if (type >= FilterType::Chamberlin12dBLP && type <= FilterType::Chamberlin12dBNotch) {
                const auto coefficientsOf = [type](Audio::FilterBank& bank) {
                    return static_cast<Audio::Chamberlin12dB&>(bank.byType(type))
                        .lastCoefficients();
                };
                for (const Voice& v : voices) {
                    const Audio::Chamberlin12dB::Coefficients grouped = coefficientsOf(*v.grouped);
                    const Audio::Chamberlin12dB::Coefficients alone = coefficientsOf(*v.alone);
                    EXPECT_EQ(grouped.omega, alone.omega) << typeName(type);
                    EXPECT_EQ(grouped.f, alone.f) << typeName(type);
                    EXPECT_EQ(grouped.q, alone.q) << typeName(type);
                }
            }
        }
    }
};

TEST_F(FilterGroupTest, EveryVoiceComesOutAsItsOwnCallsLeaveIt) {
    for (FilterType type : allTypes()) {
        for (Operation op : kAllOperations) {
            SCOPED_TRACE(static_cast<int>(op));
            expectGroupMatchesAlone(type, [op](int) { return op; });
        }
    }
}

TEST_F(FilterGroupTest, AGroupOfMixedOperationsStillMatches) {
    for (FilterType type : allTypes()) {
        expectGroupMatchesAlone(type, [](int v) { return kAllOperations[v % 4]; });
    }
}

}  // namespace
}  // namespace FilterTest
