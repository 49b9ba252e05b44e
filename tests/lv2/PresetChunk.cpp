// lv2_preset_chunk: what a host sees of a preset made outside the build (vornalux-host convert),
// through lilv and the build's plug-in. It loads a user preset bundle beside the build's
// bundle, or a preset file as a state file, restores the preset's state into an instance and
// writes the program the instance then saves (its chunk) to OUT. The port values the state
// sets must be the program's.
// Usage: lv2_preset_chunk bundle FOLDER.lv2 OUT | lv2_preset_chunk file FILE.ttl OUT
// Prints the preset's URI and label and how many port values it sets; exit status 1 when lilv
// finds no preset (or more than one in the bundle), the plug-in logs anything, or a port value
// is not the program's.
#include <lilv/lilv.h>
#include <lv2/presets/presets.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Lv2Host.h"
#include "plugin/lv2/Ports.h"

namespace {

// The port values a state sets, by symbol.
struct PortValues {
    std::vector<std::pair<std::string, float>> values;
};

void setPortValue(const char* symbol, void* data, const void* value, uint32_t size, uint32_t) {
    float v = std::nanf("");
    if (size == sizeof v) std::memcpy(&v, value, sizeof v);
    static_cast<PortValues*>(data)->values.emplace_back(symbol, v);
}

int fail(const std::string& message) {
    std::fprintf(stderr, "lv2_preset_chunk: %s\n", message.c_str());
    return 1;
}

// The presets of the plug-in that lie in the bundle, as lilv relates them to it.
std::vector<std::string> presetsIn(Lv2World& lv2, const LilvPlugin* plugin,
                                   const std::string& bundleUri) {
    LilvNode* presetClass = lilv_new_uri(lv2.world(), LV2_PRESETS__Preset);
    LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass);
    std::vector<std::string> found;
    LILV_FOREACH(nodes, i, presets) {
        const std::string uri = lilv_node_as_uri(lilv_nodes_get(presets, i));
        if (uri.rfind(bundleUri, 0) == 0) found.push_back(uri);
    }
    lilv_nodes_free(presets);
    lilv_node_free(presetClass);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::string(argv[1]) != "bundle" && std::string(argv[1]) != "file")) {
        return fail("usage: lv2_preset_chunk bundle FOLDER.lv2 OUT | file FILE.ttl OUT");
    }
    const bool bundle = std::string(argv[1]) == "bundle";
    const std::string path = std::filesystem::absolute(argv[2]).string();
    Lv2World lv2(VORNALUX_LV2_BUNDLE);
    const LilvPlugin* plugin = lv2.plugin(Lv2::kPluginUri);
    if (plugin == nullptr) return fail("lilv does not find the build's plug-in");

    LilvState* state = nullptr;
    if (bundle) {
        LilvNode* bundleNode = lilv_new_file_uri(lv2.world(), nullptr, (path + "/").c_str());
        const std::string bundleUri = lilv_node_as_uri(bundleNode);
        lilv_world_load_bundle(lv2.world(), bundleNode);
        lilv_node_free(bundleNode);
        const std::vector<std::string> presets = presetsIn(lv2, plugin, bundleUri);
        if (presets.size() != 1) {
            return fail("lilv finds " + std::to_string(presets.size()) + " presets of " +
                        Lv2::kPluginUri + " in " + bundleUri + ", not one");
        }
        LilvNode* preset = lilv_new_uri(lv2.world(), presets.front().c_str());
        lilv_world_load_resource(lv2.world(), preset);
        state = lilv_state_new_from_world(lv2.world(), lv2.mapFeature(), preset);
        lilv_node_free(preset);
    } else {
        state = lilv_state_new_from_file(lv2.world(), lv2.mapFeature(), nullptr, path.c_str());
    }
    if (state == nullptr) return fail("lilv cannot read the state of " + path);
    const LilvNode* uri = lilv_state_get_uri(state);
    const char* label = lilv_state_get_label(state);
    std::printf("%s \"%s\"\n", uri != nullptr ? lilv_node_as_uri(uri) : "(no URI)",
                label != nullptr ? label : "");
    if (!lilv_node_equals(lilv_state_get_plugin_uri(state), lilv_plugin_get_uri(plugin))) {
        lilv_state_free(state);
        return fail("the state is not of " + std::string(Lv2::kPluginUri));
    }

    std::vector<unsigned char> chunk;
    std::vector<std::string> log;
    PortValues ports;
    {
        Lv2Instance instance(lv2, plugin, 44100.0);
        if (!instance.valid()) return fail("no instance");
        lilv_state_restore(state, instance.instance(), setPortValue, &ports, 0, nullptr);
        chunk = instance.saveProgram();
        log = instance.log;
    }
    lilv_state_free(state);
    for (const std::string& line : log) std::fprintf(stderr, "plug-in: %s", line.c_str());
    if (!log.empty()) return fail("the plug-in logged while restoring the state");
    // Each port value the state sets is the program's value of that port's parameter.
    if (chunk.size() != kProgramChunkSize) return fail("the plug-in saves no program");
    for (const auto& [symbol, value] : ports.values) {
        LilvNode* name = lilv_new_string(lv2.world(), symbol.c_str());
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, name);
        lilv_node_free(name);
        if (port == nullptr) return fail("the state sets the unknown port " + symbol);
        const std::uint32_t index = lilv_port_get_index(plugin, port);
        float program = 0.0f;
        std::memcpy(&program, chunk.data() + Lv2::kParamsOffset + sizeof(float) * index,
                    sizeof program);
        if (index >= kNumParams || value != program) {
            return fail("the state sets " + symbol + " to " + std::to_string(value) +
                        ", the program holds " + std::to_string(program));
        }
    }
    std::printf("%zu port values, each the program's\n", ports.values.size());
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(chunk.data()),
              static_cast<std::streamsize>(chunk.size()));
    return out ? 0 : fail(std::string("cannot write ") + argv[3]);
}
