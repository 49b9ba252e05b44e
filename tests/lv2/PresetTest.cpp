// The factory presets as a host loads them through lilv: one per factory program, whose state
// is that program's chunk and whose port values are its parameters.
#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/presets/presets.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "Fixtures.h"
#include "tools/bank/ProgramText.h"

namespace {

// Keyed by symbol, so a port set twice keeps its last value and the map's size counts distinct
// ports.
struct PortValues {
    std::map<std::string, float> bySymbol;
};

// lilv calls this for the port values in the state, with data as the PortValues handed to
// lilv_state_restore. A value that is not four bytes long is skipped, which leaves its port out of
// the map and makes the test's count check fail.
void setPortValue(const char* symbol, void* data, const void* value, uint32_t size, uint32_t) {
    if (size == sizeof(float)) {
        float v = 0.0f;
        std::memcpy(&v, value, sizeof v);
        static_cast<PortValues*>(data)->bySymbol[symbol] = v;
    }
}

TEST(Lv2Presets, EachFactoryProgramIsAPresetWithItsChunkAsState) {
    LilvWorld* w = world().world();
    const LilvPlugin* plugin = vornaluxPlugin();
    ASSERT_NE(plugin, nullptr);
    LilvNode* presetClass = lilv_new_uri(w, LV2_PRESETS__Preset);
    LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass);
    ASSERT_EQ(lilv_nodes_size(presets), static_cast<unsigned>(kNumPrograms));

    auto lv2 = newLv2(44100.0);
    // A set, so a URI listed twice counts once: its size at the end shows that the presets are
    // distinct, which the node count above cannot.
    std::set<std::string> matched;
    LILV_FOREACH(nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        const std::string uri = lilv_node_as_uri(preset);
        // rfind from position 0 can match only at the very start: it gives 0 for a URI with the
        // prefix and npos otherwise. The two digits read next are cut out right behind that
        // prefix.
        ASSERT_EQ(uri.rfind(Lv2::kPresetUriPrefix, 0), 0u) << uri;
        // The URI names the program's text file, whose number is the program's.
        const int program = std::stoi(uri.substr(std::strlen(Lv2::kPresetUriPrefix), 2));
        // Reads the data files linked to the preset into the world; the state is then built from
        // what the world holds, so this has to come first.
        lilv_world_load_resource(w, preset);
        LilvState* state = lilv_state_new_from_world(w, world().mapFeature(), preset);
        ASSERT_NE(state, nullptr) << uri;
        // Fresh for each preset, so a port that one state leaves out is not covered up by the
        // value from the preset before.
        PortValues values;
        lilv_state_restore(state, lv2->instance(), setPortValue, &values, 0, nullptr);
        const std::vector<unsigned char> chunk = factoryChunk(program);
        EXPECT_EQ(lv2->saveProgram(), chunk) << uri;
        // The program's name starts behind the chunk's four-byte tag and ends at its null byte.
        EXPECT_EQ(lilv_state_get_label(state),
                  std::string(reinterpret_cast<const char*>(chunk.data()) + 4));
        ASSERT_EQ(values.bySymbol.size(), static_cast<std::size_t>(kNumParams)) << uri;
        for (int p = 0; p < kNumParams; ++p) {
            // Port p is parameter p of the chunk, so one index serves both sides; the symbol is
            // what links it to the value from the state.
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, static_cast<uint32_t>(p));
            const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
            EXPECT_EQ(values.bySymbol[symbol], chunkParam(chunk, p)) << uri << " " << symbol;
        }
        matched.insert(uri);
        lilv_state_free(state);
    }
    EXPECT_EQ(matched.size(), static_cast<std::size_t>(kNumPrograms));
    EXPECT_TRUE(lv2->log.empty());
    lilv_nodes_free(presets);
    lilv_node_free(presetClass);
}

// A host's preset browser groups the presets by bank and shows their comments: each preset is in
// the bank of its program text's category and carries the text's description.
TEST(Lv2Presets, EachPresetIsInItsCategorysBankWithItsDescription) {
    LilvWorld* w = world().world();
    LilvNode* bankOf = lilv_new_uri(w, LV2_PRESETS__bank);
    LilvNode* label = lilv_new_uri(w, LILV_NS_RDFS "label");
    LilvNode* comment = lilv_new_uri(w, LILV_NS_RDFS "comment");
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VORNALUX_FACTORY_TEXTS)) {
        const std::string file = entry.path().filename().string();
        if (!file.ends_with(".vxp.txt")) continue;
        std::ifstream in(entry.path());
        const std::string text(std::istreambuf_iterator<char>(in), {});
        ProgramRecord program{};
        ProgramNotes notes;
        std::string error;
        ASSERT_TRUE(parseProgramText(text, program, notes, error)) << file << ": " << error;
        ASSERT_FALSE(notes.category.empty()) << file;

        // Cut at the first dot, so 07_x.vxp.txt gives 07_x, the part that follows the prefix in
        // the preset's URI.
        const std::string slug = file.substr(0, file.find('.'));
        LilvNode* preset = lilv_new_uri(w, (std::string(Lv2::kPresetUriPrefix) + slug).c_str());
        lilv_world_load_resource(w, preset);
        // The nullptr object is the wildcard: lilv returns the node that completes the triple, or
        // null if there is none. The caller owns the result and frees it below.
        LilvNode* bank = lilv_world_get(w, preset, bankOf, nullptr);
        ASSERT_NE(bank, nullptr) << slug;
        // The category's text is two steps away: the preset points to a bank, and the bank carries
        // the label.
        LilvNode* bankLabel = lilv_world_get(w, bank, label, nullptr);
        ASSERT_NE(bankLabel, nullptr) << slug;
        EXPECT_EQ(lilv_node_as_string(bankLabel), notes.category) << slug;
        LilvNode* description = lilv_world_get(w, preset, comment, nullptr);
        ASSERT_NE(description, nullptr) << slug;
        EXPECT_EQ(lilv_node_as_string(description), notes.description) << slug;
        lilv_node_free(description);
        lilv_node_free(bankLabel);
        lilv_node_free(bank);
        lilv_node_free(preset);
        ++checked;
    }
    // With an empty folder the loop body would not run and nothing would fail; this count makes
    // sure that one text per factory program was checked.
    EXPECT_EQ(checked, kNumPrograms);
    lilv_node_free(comment);
    lilv_node_free(label);
    lilv_node_free(bankOf);
}

}  // namespace
