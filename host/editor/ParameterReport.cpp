#include "host/editor/ParameterReport.h"

#include <cstdint>
#include <filesystem>
#include <span>

#include "host/io/FileIo.h"
#include "host/core/HostError.h"
#include "host/io/JsonWriter.h"
#include "host/core/Plugin.h"

namespace Host {

void writeParameterReport(Plugin& plugin, const std::string& path) {
    JsonWriter json;
    json.beginObject();
    json.key("plugin");
    json.value(plugin.path());
    json.key("program");
    json.value(static_cast<std::int64_t>(plugin.dispatch(effGetProgram)));
    json.key("parameters");
    json.beginArray();
    for (VstInt32 i = 0; i < plugin.effect().numParams; ++i) {
        json.beginObject();
        json.key("index");
        json.value(static_cast<std::int64_t>(i));
        json.key("name");
        json.value(plugin.text(effGetParamName, i));
        json.key("value");
        json.value(static_cast<double>(plugin.parameter(i)));
        json.key("display");
        json.value(plugin.text(effGetParamDisplay, i));
        json.endObject();
    }
    json.endArray();
    json.endObject();
    std::string text = json.str() + "\n";

    const std::string temporary = path + ".tmp";
    writeWholeFile(temporary,
                   std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    std::error_code error;
    std::filesystem::rename(pathFromArgument(temporary), pathFromArgument(path), error);
    if (error)
        throw HostError("cannot write " + path + ": " + error.message());
}

} // namespace Host
