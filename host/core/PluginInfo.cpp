/*
 * Builds a full report on an open plug-in and renders it as aligned text or as JSON. gather() puts
 * the questions to the plug-in and copies the answers into a PluginInfo, so toText() and toJson()
 * work from stored data alone and need no live plug-in. The order inside gather() matters: the
 * current program and the parameters are read before the program names, because reading the names
 * may switch programs. The helpers at the top either talk to the plug-in or turn raw numbers into
 * words.
 */
#include "host/core/PluginInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "host/core/HostRecords.h"
#include "host/io/Json.h"
#include "host/core/Plugin.h"

namespace Host {

namespace {

// Pin properties with room to spare for plug-ins that write past the record.
struct PinBuffer {
    VstPinProperties properties;
    // Must stay directly behind properties, so that a write past the record lands here and not in
    // the caller's other locals. Its content is never read.
    char slack[Plugin::kStringBufferSize];
};

constexpr VstIntPtr kAnyCategory = -1;  // effGetProgramNameIndexed: no category filter

struct FlagName {
    VstInt32 flag;
    const char* name;
};

// Table order is output order in flagNames(). A bit without an entry is still reported there, as a
// hexadecimal number.
constexpr FlagName kFlagNames[] = {
    {effFlagsHasEditor, "HasEditor"},
    {effFlagsHasClip, "HasClip"},
    {effFlagsHasVu, "HasVu"},
    {effFlagsCanMono, "CanMono"},
    {effFlagsCanReplacing, "CanReplacing"},
    {effFlagsProgramChunks, "ProgramChunks"},
    {effFlagsIsSynth, "IsSynth"},
    {effFlagsNoSoundInStop, "NoSoundInStop"},
    {effFlagsCanDoubleReplacing, "CanDoubleReplacing"},
};

// pinFlagText() joins these names in table order. Bits without an entry do not reach the text; the
// JSON carries the raw number.
constexpr FlagName kPinFlagNames[] = {
    {kVstPinIsActive, "Active"}, {kVstPinIsStereo, "Stereo"}, {kVstPinUseSpeaker, "UseSpeaker"}};

// Stops at the first zero byte or after size bytes, so a label that fills its whole field without
// a terminator is still read within bounds.
std::string fixedText(const char* field, std::size_t size) {
    return std::string(field, strnlen(field, size));
}

// The opcode selects input or output pins. An answer of 0 leaves given false and the other fields
// at their defaults, whatever the plug-in wrote into the buffer.
PinInfo readPin(Plugin& plugin, VstInt32 opcode, int index) {
    // Zeroed, so fields the plug-in does not fill in read as empty text and 0.
    PinBuffer buffer{};
    PinInfo pin;
    pin.index = index;
    pin.given = plugin.dispatch(opcode, index, 0, &buffer.properties) != 0;
    if (pin.given) {
        pin.label = fixedText(buffer.properties.label, sizeof buffer.properties.label);
        pin.shortLabel =
            fixedText(buffer.properties.shortLabel, sizeof buffer.properties.shortLabel);
        pin.flags = buffer.properties.flags;
        pin.arrangement = buffer.properties.arrangementType;
    }
    return pin;
}

// Tries the indexed request first, which leaves the current program alone, and falls back to
// switching programs. indexed tells the caller which way was used; current is the program to go
// back to after the fallback.
std::vector<std::string> readProgramNames(Plugin& plugin, int count, int current, bool& indexed) {
    std::vector<std::string> names;
    indexed = true;
    for (int i = 0; i < count; ++i) {
        char buffer[Plugin::kStringBufferSize] = {};
        // One refusal is enough to give up on this way: names collected so far are dropped below,
        // so the list never mixes both methods.
        if (plugin.dispatch(effGetProgramNameIndexed, i, kAnyCategory, buffer) == 0) {
            indexed = false;
            break;
        }
        // A name that fills the whole buffer would otherwise have no end for emplace_back to find.
        buffer[Plugin::kStringBufferSize - 1] = '\0';
        names.emplace_back(buffer);
    }
    // With count 0 the loop never ran, so this returns an empty list with indexed still true.
    if (indexed) {
        return names;
    }
    // Older plug-ins name only the current program: visit each one, then return.
    names.clear();
    for (int i = 0; i < count; ++i) {
        plugin.setProgram(i);
        names.push_back(plugin.text(effGetProgramName));
    }
    // The loop leaves the last program selected. With no programs nothing was switched, so there
    // is nothing to restore.
    if (count > 0) {
        plugin.setProgram(current);
    }
    return names;
}

// Only the sign counts: any positive answer is a yes and any negative one a no. The JSON keeps the
// exact number.
std::string canDoWord(std::int64_t answer) {
    return answer > 0 ? "yes" : answer < 0 ? "no" : "don't know";
}

// Active and stereo together give "Active|Stereo"; no named bit set gives "none".
std::string pinFlagText(std::int32_t flags) {
    std::string text;
    for (const FlagName& f : kPinFlagNames) {
        if (flags & f.flag) {
            text += (text.empty() ? "" : "|") + std::string(f.name);
        }
    }
    return text.empty() ? "none" : text;
}

// The quotes make empty names and trailing spaces visible in the report. Quotes inside the text
// are not escaped.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Fills up with spaces but never shortens: "abc" at width 6 gets three spaces, while text of 6 or
// more characters comes back unchanged, without a gap after it.
std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

Json pinsJson(const std::vector<PinInfo>& pins) {
    Json list = Json::array();
    for (const PinInfo& pin : pins) {
        Json entry = {{"index", pin.index}, {"given", pin.given}};
        // A pin without properties has just index and given, so a reader of the JSON must check
        // given before using the other keys.
        if (pin.given) {
            entry["label"] = jsonText(pin.label);
            entry["shortLabel"] = jsonText(pin.shortLabel);
            entry["flags"] = pin.flags;
            entry["arrangement"] = pin.arrangement;
        }
        list.push_back(std::move(entry));
    }
    return list;
}

// Keeps a line for pins that gave no properties, so the listed indexes stay complete.
void printPins(std::ostringstream& out, const char* title, const std::vector<PinInfo>& pins) {
    out << "\n" << title << "\n";
    if (pins.empty()) {
        out << "  (none)\n";
    }
    for (const PinInfo& pin : pins) {
        out << "  " << pin.index << "  ";
        if (!pin.given) {
            out << "(no properties given)\n";
            continue;
        }
        out << padded(quoted(pin.label), 24) << " short " << padded(quoted(pin.shortLabel), 10)
            << " flags " << pinFlagText(pin.flags) << "\n";
    }
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The texts must stay distinct, because toJson() uses them as object keys.
const std::vector<std::string>& commonCanDoTexts() {
    static const std::vector<std::string> texts = {
        "receiveVstEvents",
        "receiveVstMidiEvent",
        "receiveVstTimeInfo",
        "sendVstEvents",
        "sendVstMidiEvent",
        "midiProgramNames",
        "offline",
        "bypass",
        "noRealTime",
        "plugAsChannelInsert",
        "plugAsSend",
        "mixDryWet",
        "multipass",
        "metapass",
        "1in1out",
        "1in2out",
        "2in1out",
        "2in2out",
        "2in4out",
        "4in2out",
        "midiKeyBasedInstrumentControl",
        "midiSingleNoteTuningChange",
    };
    return texts;
}

std::string uniqueIdText(std::int32_t id) {
    return "'" + fourCharText(id) + "' (" + std::to_string(id) + ")";
}

// Reads the ID from the highest byte down: 1466791026 is 0x576D7472, whose bytes 57 6D 74 72 spell
// "Wmtr". A byte outside printable ASCII becomes an escape, so 0x41420001 gives "AB\x00\x01".
std::string fourCharText(std::int32_t id) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Shifting as unsigned keeps the sign bit of a negative ID out of the result; the outer
        // cast then keeps the low 8 bits.
        const auto byte = static_cast<unsigned char>(static_cast<std::uint32_t>(id) >> shift);
        if (byte >= 0x20 && byte < 0x7F) {
            text += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

// Goes over the flags twice: first the named ones, each struck from rest, then whatever bits
// remain in rest, lowest first.
std::vector<std::string> flagNames(std::int32_t flags) {
    std::vector<std::string> names;
    std::uint32_t rest = static_cast<std::uint32_t>(flags);
    for (const FlagName& f : kFlagNames) {
        if (flags & f.flag) {
            names.emplace_back(f.name);
            rest &= ~static_cast<std::uint32_t>(f.flag);
        }
    }
    // An unnamed bit 12 comes out as "0x1000". The bits are tested unsigned, so bit 31 works like
    // the others and gives "0x80000000".
    for (int bit = 0; bit < 32; ++bit) {
        if (rest & (1u << bit)) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%X", 1u << bit);
            names.emplace_back(text);
        }
    }
    return names;
}

// Numbers without a name all become "Other". Both renderings give the number as well, so such
// categories can still be told apart.
std::string categoryName(std::int64_t category) {
    switch (category) {
    case kPlugCategUnknown:
        return "Unknown";
    case kPlugCategEffect:
        return "Effect";
    case kPlugCategSynth:
        return "Synth";
    case kPlugCategAnalysis:
        return "Analysis";
    case kPlugCategMastering:
        return "Mastering";
    case kPlugCategSpacializer:
        return "Spacializer";
    case kPlugCategRoomFx:
        return "RoomFx";
    case kPlugSurroundFx:
        return "SurroundFx";
    case kPlugCategRestoration:
        return "Restoration";
    case kPlugCategOfflineProcess:
        return "OfflineProcess";
    case kPlugCategShell:
        return "Shell";
    case kPlugCategGenerator:
        return "Generator";
    default:
        return "Other";
    }
}

PluginInfo PluginInfo::gather(Plugin& plugin) {
    // Refers to the plug-in's own record and not to a copy, so the loop bounds below follow the
    // record as it stands at that moment.
    const AEffect& e = plugin.effect();
    PluginInfo info;
    info.path = plugin.path();
    info.effectName = plugin.text(effGetEffectName);
    info.vendor = plugin.text(effGetVendorString);
    info.product = plugin.text(effGetProductString);
    info.vendorVersion = plugin.dispatch(effGetVendorVersion);
    info.uniqueId = e.uniqueID;
    info.version = e.version;
    info.vstVersion = plugin.dispatch(effGetVstVersion);
    info.category = plugin.dispatch(effGetPlugCategory);
    info.flags = e.flags;
    info.numInputs = e.numInputs;
    info.numOutputs = e.numOutputs;
    info.numParams = e.numParams;
    info.numPrograms = e.numPrograms;
    info.initialDelay = e.initialDelay;
    info.tailSize = plugin.dispatch(effGetTailSize);
    // Must be read before readProgramNames(), which may switch programs and needs this value to
    // return.
    info.currentProgram = static_cast<int>(plugin.dispatch(effGetProgram));

    for (const std::string& text : commonCanDoTexts()) {
        // The plug-in gets a writable copy with spare room, since dispatch() takes a plain void*
        // and the shared texts must not change. Copying one byte less than the size keeps the
        // final zero.
        char buffer[Plugin::kStringBufferSize] = {};
        std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
        info.canDo.push_back(
            {text, static_cast<std::int64_t>(plugin.dispatch(effCanDo, 0, 0, buffer))});
    }
    for (int i = 0; i < e.numInputs; ++i) {
        info.inputs.push_back(readPin(plugin, effGetInputProperties, i));
    }
    for (int i = 0; i < e.numOutputs; ++i) {
        info.outputs.push_back(readPin(plugin, effGetOutputProperties, i));
    }

    // Read before the program names: a switch of program can change the parameter values, and the
    // report should show those found on entry.
    for (int i = 0; i < e.numParams; ++i) {
        ParameterInfo p;
        p.index = i;
        p.name = plugin.text(effGetParamName, i);
        p.label = plugin.text(effGetParamLabel, i);
        p.display = plugin.text(effGetParamDisplay, i);
        p.value = plugin.parameter(i);
        p.automatable = plugin.dispatch(effCanBeAutomated, i) != 0;
        info.parameters.push_back(std::move(p));
    }
    // Comes last because its fallback is the one step here that changes the plug-in's state.
    info.programs =
        readProgramNames(plugin, e.numPrograms, info.currentProgram, info.programNamesIndexed);
    return info;
}

// Fixed facts come first, one per row, then the lists, whose column widths follow their content.
std::string PluginInfo::toText() const {
    std::ostringstream out;
    auto row = [&out](const char* name, const std::string& value) {
        out << padded(name, 16) << value << "\n";
    };
    std::string flagText;
    for (const std::string& name : flagNames(flags)) {
        flagText += (flagText.empty() ? "" : " ") + name;
    }
    // Printed beside the names as one number, through unsigned so that a set top bit does not
    // depend on the sign.
    char flagHex[16];
    std::snprintf(flagHex, sizeof flagHex, "0x%X", static_cast<unsigned>(flags));

    row("Plug-in", path);
    row("Effect name", quoted(effectName));
    row("Vendor", quoted(vendor));
    row("Product", quoted(product));
    row("Vendor version", std::to_string(vendorVersion));
    row("Unique ID", uniqueIdText(uniqueId));
    row("Version", std::to_string(version));
    row("VST version", std::to_string(vstVersion));
    row("Category", categoryName(category) + " (" + std::to_string(category) + ")");
    row("Flags", (flagText.empty() ? "none" : flagText) + " (" + flagHex + ")");
    row("Inputs", std::to_string(numInputs));
    row("Outputs", std::to_string(numOutputs));
    row("Initial delay", std::to_string(initialDelay) + " frames");
    row("Tail size", std::to_string(tailSize) + " frames");
    row("Programs",
        std::to_string(numPrograms) + " (current " + std::to_string(currentProgram) + ")");
    row("Parameters", std::to_string(numParams));

    out << "\nCan do\n";
    for (const CanDoAnswer& c : canDo) {
        out << "  " << padded(c.text, 32) << canDoWord(c.answer) << "\n";
    }
    printPins(out, "Input pins", inputs);
    printPins(out, "Output pins", outputs);

    // The starting widths are the lengths of the headings "name", "label" and "display", so a
    // column is never narrower than its title. Two more characters make the gap: a longest name of
    // 10 gives a column of 12.
    std::size_t nameWidth = 4, labelWidth = 5, displayWidth = 7;
    for (const ParameterInfo& p : parameters) {
        nameWidth = std::max(nameWidth, p.name.size());
        labelWidth = std::max(labelWidth, p.label.size());
        displayWidth = std::max(displayWidth, p.display.size());
    }
    out << "\nParameters\n";
    if (parameters.empty()) {
        out << "  (none)\n";
    } else {
        out << "  " << padded("#", 6) << padded("name", nameWidth + 2)
            << padded("label", labelWidth + 2) << padded("display", displayWidth + 2) << "value\n";
    }
    for (const ParameterInfo& p : parameters) {
        char value[32];
        // snprintf stops at the buffer's size, so an absurdly large value is cut short and cannot
        // overrun it.
        std::snprintf(value, sizeof value, "%.6f", static_cast<double>(p.value));
        out << "  " << padded(std::to_string(p.index), 6) << padded(p.name, nameWidth + 2)
            << padded(p.label, labelWidth + 2) << padded(p.display, displayWidth + 2) << value
            << "\n";
    }

    out << "\nPrograms" << (programNamesIndexed ? "" : " (names read by switching programs)")
        << "\n";
    if (programs.empty()) {
        out << "  (none)\n";
    }
    // The position in the list is the program number, as both ways of reading names go from 0
    // upwards.
    for (std::size_t i = 0; i < programs.size(); ++i) {
        out << "  " << padded(std::to_string(i), 6) << programs[i] << "\n";
    }
    return out.str();
}

// Text from the plug-in and the path go through jsonText(), while names fixed in this code are
// inserted directly. Lists start as explicit arrays, so an empty one is still an array.
std::string PluginInfo::toJson() const {
    Json names = Json::array();
    for (const std::string& name : flagNames(flags)) {
        names.push_back(name);
    }
    Json answers = Json::object();
    // An object keyed by the question, with the raw answer as its value and not the word that
    // toText() prints.
    for (const CanDoAnswer& c : canDo) {
        answers[c.text] = c.answer;
    }
    Json params = Json::array();
    for (const ParameterInfo& p : parameters) {
        params.push_back({{"index", p.index},
                          {"name", jsonText(p.name)},
                          {"label", jsonText(p.label)},
                          {"display", jsonText(p.display)},
                          {"value", p.value},
                          {"automatable", p.automatable}});
    }
    Json programList = Json::array();
    for (const std::string& name : programs) {
        programList.push_back(jsonText(name));
    }
    // Category, flags and unique ID appear both as numbers and as readable names, so a program
    // need not parse the names.
    return jsonDocument({{"path", jsonText(path)},
                         {"effectName", jsonText(effectName)},
                         {"vendor", jsonText(vendor)},
                         {"product", jsonText(product)},
                         {"vendorVersion", vendorVersion},
                         {"uniqueId", uniqueId},
                         {"uniqueIdText", jsonText(fourCharText(uniqueId))},
                         {"version", version},
                         {"vstVersion", vstVersion},
                         {"category", category},
                         {"categoryName", categoryName(category)},
                         {"flags", flags},
                         {"flagNames", names},
                         {"numInputs", numInputs},
                         {"numOutputs", numOutputs},
                         {"numParams", numParams},
                         {"numPrograms", numPrograms},
                         {"initialDelay", initialDelay},
                         {"tailSize", tailSize},
                         {"canDo", answers},
                         {"inputs", pinsJson(inputs)},
                         {"outputs", pinsJson(outputs)},
                         {"parameters", params},
                         {"currentProgram", currentProgram},
                         {"programNamesIndexed", programNamesIndexed},
                         {"programs", programList}});
}

}  // namespace Host
