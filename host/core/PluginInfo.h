// Everything `info` reports about a plug-in, gathered through the dispatcher, and its text and
// JSON renderings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Host {

class Plugin;

struct PinInfo {
    int index = 0;
    bool given = false;  // the plug-in answered the request
    std::string label;
    std::string shortLabel;
    std::int32_t flags = 0;  // VstPinPropertiesFlags
    std::int32_t arrangement = 0;
};

struct ParameterInfo {
    int index = 0;
    std::string name;
    std::string label;
    std::string display;
    float value = 0.0f;
    bool automatable = false;
};

struct CanDoAnswer {
    std::string text;
    std::int64_t answer = 0;  // 1 yes, -1 no, 0 don't know
};

struct PluginInfo {
    std::string path;
    std::string effectName;
    std::string vendor;
    std::string product;
    std::int64_t vendorVersion = 0;
    std::int32_t uniqueId = 0;
    std::int32_t version = 0;
    std::int64_t vstVersion = 0;
    std::int64_t category = 0;
    std::int32_t flags = 0;
    int numInputs = 0;
    int numOutputs = 0;
    int numParams = 0;
    int numPrograms = 0;
    int initialDelay = 0;
    std::int64_t tailSize = 0;
    int currentProgram = 0;
    bool programNamesIndexed = true;  // false: names read by switching programs
    std::vector<CanDoAnswer> canDo;
    std::vector<PinInfo> inputs;
    std::vector<PinInfo> outputs;
    std::vector<ParameterInfo> parameters;
    std::vector<std::string> programs;

    // Asks the plug-in; it must be open. Leaves its current program as it found it.
    static PluginInfo gather(Plugin& plugin);
    std::string toText() const;
    std::string toJson() const;
};

// The texts that `info` asks the plug-in about with effCanDo.
const std::vector<std::string>& commonCanDoTexts();
// "Wmtr" for a printable ID, with escapes for other bytes.
std::string fourCharText(std::int32_t id);
// "'Wmtr' (1466791026)": the ID as text and as a number.
std::string uniqueIdText(std::int32_t id);
// Names of the set flags, unknown bits as hexadecimal numbers.
std::vector<std::string> flagNames(std::int32_t flags);
std::string categoryName(std::int64_t category);

}  // namespace Host
