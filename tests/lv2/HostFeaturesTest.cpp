// What the plug-in takes from the host's optional features: the worker, which builds the tables
// port changes ask for, and the block length option, which sizes the note queue.
#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "Fixtures.h"
#include "model/Parameters.h"

namespace {

std::set<std::string> uris(const LilvNodes* nodes) {
    std::set<std::string> out;
    LILV_FOREACH(nodes, i, nodes) out.insert(lilv_node_as_uri(lilv_nodes_get(nodes, i)));
    return out;
}

float peakOf(const std::vector<float>& v) {
    float peak = 0.0f;
    for (float x : v) peak = std::max(peak, std::fabs(x));
    return peak;
}

// The first frame whose bits differ; the length when none does.
std::size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return i;
    }
    return std::min(a.size(), b.size());
}

// Factory program i, restored and with the ports set to its values, as a host loads a preset.
void loadFactoryProgram(Lv2Instance& lv2, int i) {
    const std::vector<unsigned char> chunk = factoryChunk(i);
    ASSERT_EQ(lv2.restoreProgram(chunk.data(), chunk.size(), world().map(LV2_ATOM__Chunk)), 0);
    for (int p = 0; p < kNumParams; ++p) lv2.setControl(p, chunkParam(chunk, p));
}

TEST(Lv2Features, WorkerAndOptionsAreOptionalAndTheBlockLengthsNamed) {
    const LilvPlugin* plugin = vornaluxPlugin();
    ASSERT_NE(plugin, nullptr);
    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    LilvNodes* optional = lilv_plugin_get_optional_features(plugin);
    EXPECT_EQ(uris(required), std::set<std::string>{LV2_URID__map});
    const std::set<std::string> offered = uris(optional);
    EXPECT_TRUE(offered.contains(LV2_WORKER__schedule));
    EXPECT_TRUE(offered.contains(LV2_OPTIONS__options));
    LilvNode* supported = lilv_new_uri(world().world(), LV2_OPTIONS__supportedOption);
    LilvNodes* options = lilv_plugin_get_value(plugin, supported);
    EXPECT_EQ(uris(options), (std::set<std::string>{LV2_BUF_SIZE__maxBlockLength,
                                                    LV2_BUF_SIZE__nominalBlockLength}));
    lilv_nodes_free(options);
    lilv_node_free(supported);
    lilv_nodes_free(required);
    lilv_nodes_free(optional);
}

// A usable block length is taken without a word; one the plug-in cannot use is left out with a
// warning, and the instance still plays.
TEST(Lv2Features, BlockLengthOptionIsTakenOrRefusedWithAWarning) {
    struct Case {
        std::optional<std::int32_t> length;
        bool warned;
    };
    for (const Case& c : {Case{std::nullopt, false}, Case{8192, false}, Case{1, false},
                          Case{0, true}, Case{-4096, true}}) {
        auto lv2 = newLv2(44100.0, {.maxBlockLength = c.length});
        ASSERT_TRUE(lv2->valid());
        const bool warned =
            !lv2->log.empty() && lv2->log[0].find("block length") != std::string::npos;
        EXPECT_EQ(warned, c.warned) << c.length.value_or(-1);
        EXPECT_EQ(lv2->log.size(), c.warned ? 1u : 0u) << c.length.value_or(-1);
        loadFactoryProgram(*lv2, 0);
        std::vector<float> l, r;
        lv2->run(2048, {{0x90, 48, 100, 0}}, l, r);
        EXPECT_GT(peakOf(l), 0.0f) << c.length.value_or(-1);
    }
}

// Whichever way the host runs its worker, the tables a port change asks for are built, from the
// block that saw the change (synchronous) or the one after it (a worker thread): a note played
// once both are done sounds the same, bit for bit.
TEST(Lv2Features, EveryWorkerBuildsTheTablesAPortChangeAsksFor) {
    constexpr int kInterpolationType = 15;
    std::vector<float> left[2], right[2];
    const Lv2Worker workers[2] = {Lv2Worker::Synchronous, Lv2Worker::AfterBlock};
    for (int w = 0; w < 2; ++w) {
        auto lv2 = newLv2(44100.0, {.worker = workers[w]});
        loadFactoryProgram(*lv2, 11);
        std::vector<float> l, r;
        lv2->run(256, {}, l, r);
        // Away from the program's build method, back and away again: the last one must land.
        for (float value : {0.1f, 0.9f, 0.1f}) {
            lv2->setControl(kInterpolationType, value);
            lv2->run(256, {}, l, r);  // silent: the change is all these blocks hold
            lv2->run(256, {}, l, r);
        }
        lv2->run(4096, {{0x90, 48, 100, 0}, {0x90, 67, 90, 100}}, left[w], right[w]);
        EXPECT_TRUE(lv2->log.empty());
    }
    ASSERT_EQ(left[0].size(), left[1].size());
    EXPECT_GT(peakOf(left[0]), 0.0f) << "the notes must sound for the comparison to mean anything";
    EXPECT_EQ(firstDifference(left[0], left[1]), left[0].size()) << "left";
    EXPECT_EQ(firstDifference(right[0], right[1]), right[0].size()) << "right";
}

}  // namespace
