/*
 * Reads the parameters in index order into a JSON array, adds the plug-in's path and current
 * program, and passes the finished text on as bytes to be written in one call.
 */
#include "host/editor/ParameterReport.h"

#include <cstdint>
#include <span>

#include "host/io/FileIo.h"
#include "host/io/Json.h"
#include "host/core/Plugin.h"

namespace Host {

void writeParameterReport(Plugin& plugin, const std::string& path) {
    // Made an array from the start, so a plug-in without parameters still reports an empty list.
    Json parameters = Json::array();
    for (VstInt32 i = 0; i < plugin.effect().numParams; ++i) {
        parameters.push_back({{"index", i},
                              {"name", jsonText(plugin.text(effGetParamName, i))},
                              {"value", plugin.parameter(i)},
                              {"display", jsonText(plugin.text(effGetParamDisplay, i))}});
    }
    const std::string text = jsonDocument({{"plugin", jsonText(plugin.path())},
                                           {"program", plugin.dispatch(effGetProgram)},
                                           {"parameters", parameters}});

    writeWholeFile(path,
                   std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace Host
