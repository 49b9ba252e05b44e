/*
 * Builds the three Turtle documents of an LV2 bundle as strings, leaving the writing of files to
 * the caller. The manifest announces the plugin, its optional UI, the presets and their banks; the
 * plugin document describes the ports; the presets document holds the values and the state of each
 * preset. The documents refer to each other by URI and port symbol, so these come from common
 * helpers and must not be spelled separately. No state is kept between calls, so the three can be
 * built in any order from the same bundle.
 */
#include "tools/lv2/Ttl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "model/Parameters.h"
#include "plugin/lv2/Ports.h"

namespace Lv2Ttl {

namespace {

// Each document starts with this whole set, whether or not it uses every prefix. A term with a new
// prefix needs its line here, or the document will not parse.
constexpr const char* kPrefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                                  "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                                  "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                  "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                                  "@prefix log: <http://lv2plug.in/ns/ext/log#> .\n"
                                  "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
                                  "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                                  "@prefix patch: <http://lv2plug.in/ns/ext/patch#> .\n"
                                  "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                  "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
                                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                  "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                                  "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
                                  "@prefix work: <http://lv2plug.in/ns/ext/worker#> .\n"
                                  "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

std::string uri(const std::string& text) { return "<" + text + ">"; }

// The slug enters the URI as it stands, so it must hold only characters that a URI allows. The
// manifest and the presets document both call this, which keeps their subjects equal.
std::string presetUri(const Preset& p) { return uri(Lv2::kPresetUriPrefix + p.slug); }

// A name that fills its field has no terminating zero, so the length is bounded by the field size.
std::string programName(const ProgramRecord& program) {
    return std::string(program.name, strnlen(program.name, sizeof program.name));
}

// The port index is the parameter number itself, so reordering the parameters renumbers the ports.
// All control ports share the range 0 to 1.
void writeControlPort(std::ostringstream& out, int param) {
    const ParamInfo& info = paramInfo(param);
    out << "    lv2:port [\n"
        << "        a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << param << " ;\n"
        << "        lv2:symbol \"" << portSymbol(param) << "\" ;\n"
        << "        lv2:name \"" << escaped(info.name) << "\" ;\n"
        << "        lv2:default " << decimal(info.defaultValue) << " ;\n"
        << "        lv2:minimum 0.0 ;\n"
        << "        lv2:maximum 1.0";
    // The maximum above was written without a separator. Each addition here therefore begins with
    // " ;", and the closing bracket fits whether or not any were made.
    if (isEnumParam(param)) {
        // Each real entry is offered at the value the editor's menu sends for it; the first at
        // 0, the initial program's value, which reads as the same entry.
        const ChoiceList list = listOf(param);
        out << " ;\n        lv2:portProperty lv2:enumeration";
        bool first = true;
        for (int position = 0; position < listSize(list); ++position) {
            // Separators are skipped before first is looked at, so a list that opens with one
            // still gives 0 to its first real entry.
            if (isSeparator(list, position)) continue;
            const float value = first ? 0.0f : encodeChoice(list, position);
            first = false;
            out << " ;\n        lv2:scalePoint [ rdfs:label \""
                << escaped(listEntry(list, position)) << "\" ; rdf:value " << decimal(value)
                << " ]";
        }
    }
    out << "\n    ] ;\n";
}

}  // namespace

// Lower-cases letters and digits and turns each run of other characters into one underscore, with
// none at either end: "Osc 1 / Fine" would give "osc_1_fine". Presets name ports by this symbol,
// so changing a parameter's name changes its port's identity. Names that differ only in case or
// punctuation would collide, and LV2 needs symbols to be unique within a plugin.
std::string portSymbol(int param) {
    std::string symbol;
    for (const char c : std::string_view(paramInfo(param).name)) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            symbol += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!symbol.empty() && symbol.back() != '_') {
            symbol += '_';
        }
    }
    while (!symbol.empty() && symbol.back() == '_') symbol.pop_back();
    return symbol;
}

// Gives the shortest fixed-point text, with at least one decimal, that reads back as the same
// float: 0 gives "0.0", and 0.1f stops at "0.1" although its exact value is slightly different. A
// bare "0" would be an integer in Turtle. For values from 0 to 1 even 40 decimals take 42
// characters, which fit the buffer.
std::string decimal(float value) {
    char text[64];
    // Nine significant digits bring every float back; a fixed form keeps Turtle's decimal type.
    for (int digits = 1; digits <= 40; ++digits) {
        std::snprintf(text, sizeof text, "%.*f", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    return text;
}

// Prepares text for a Turtle string in double quotes, which the caller writes around it. A raw
// quote or line break would end or break the literal.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            // The cast matters where char is signed: without it, bytes from 0x80 up would be
            // negative and be taken for control characters. They pass unchanged, which keeps UTF-8
            // text intact.
            if (static_cast<unsigned char>(c) < 0x20) {
                char code[8];
                std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
                out += code;
            } else {
                out += c;
            }
        }
    }
    return out;
}

// Standard base64 with padding and no line breaks. Three bytes form a 24-bit number that is
// written as four 6-bit digits, highest first. Empty input gives an empty string.
std::string base64(std::span<const unsigned char> bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Adding to i instead of subtracting from the size keeps the unsigned arithmetic from wrapping
    // when there are fewer than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += kDigits[(v >> shift) & 63];
    }
    // One or two bytes may remain. The single byte 0x4D becomes 0x4D0000, whose top two digits are
    // 19 and 16, giving "TQ==". Two bytes give three digits and one "=".
    if (i + 1 == bytes.size()) {
        const unsigned v = bytes[i] << 16;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// The directory goes first, so that a dot in it cannot cut the name. The name then ends at its
// first dot, not its last: "bank/01-warm.vxp.txt" gives "01-warm". A name without a dot is kept
// whole.
std::string slugOf(std::string_view fileName) {
    const auto slash = fileName.find_last_of('/');
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    const auto dot = fileName.find('.');
    return std::string(fileName.substr(0, dot));
}

// Joins the unbroken run of '#' lines at the very start of the text with single spaces. Lines
// holding nothing after the '#' add nothing, and the first line that does not begin with '#', even
// a blank one, ends the comment.
std::string commentOf(std::string_view text) {
    std::string comment;
    while (!text.empty() && text.front() == '#') {
        const auto end = text.find('\n');
        // The count drops both the '#' and the line break: in "# Two saws" the break is at 10, so
        // nine characters are taken from position 1. The last line may lack a break and then runs
        // to the end.
        std::string_view line =
            text.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
        if (!line.empty()) {
            if (!comment.empty()) comment += ' ';
            comment += line;
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    // "Warm Saw Bass: Two saws ..." says the name again before the description.
    const auto colon = comment.find(": ");
    // In the example the colon is at 13, so 15 characters go and "Two saws ..." is left. The
    // prefix is not compared with the program's name; only its length counts, and a colon at
    // position 30 or later stays as part of the description.
    if (colon != std::string::npos && colon < 30) comment.erase(0, colon + 2);
    return comment;
}

// Replaces each character that is not a letter or digit by its own dash, so "Soft Pads" would end
// in ":bank:soft-pads". Unlike in port symbols, runs are not merged. The presets and the bank
// entry must both use this, or the grouping is lost.
std::string bankUri(std::string_view category) {
    std::string slug;
    for (const char c : category) {
        slug += std::isalnum(static_cast<unsigned char>(c))
                    ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                    : '-';
    }
    return std::string(Lv2::kPluginUri) + ":bank:" + slug;
}

// Hosts read the manifest to discover what a bundle holds and follow rdfs:seeAlso for the details,
// so each entry names the document that has the rest.
std::string manifest(const Bundle& bundle) {
    std::ostringstream out;
    out << kPrefixes;
    out << uri(Lv2::kPluginUri) << "\n"
        << "    a lv2:Plugin ;\n"
        << "    lv2:binary <" << Lv2::kDspBinary << "> ;\n"
        << "    rdfs:seeAlso <vornalux.ttl> .\n\n";
    if (bundle.withUi) {
        out << uri(Lv2::kUiUri) << "\n"
            << "    a ui:X11UI ;\n"
            << "    ui:binary <" << Lv2::kUiBinary << "> ;\n"
            << "    rdfs:seeAlso <vornalux.ttl> .\n\n";
    }
    for (const Preset& p : bundle.presets) {
        out << presetUri(p) << "\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo " << uri(Lv2::kPluginUri) << " ;\n"
            << "    rdfs:label \"" << escaped(programName(p.program)) << "\" ;\n";
        // Optional lines go before the last one, which carries the full stop that ends the
        // statement.
        if (!p.category.empty()) out << "    pset:bank " << uri(bankUri(p.category)) << " ;\n";
        out << "    rdfs:seeAlso <presets.ttl> .\n\n";
    }
    // Each category once, as the bank its presets name (hosts group presets by bank).
    std::vector<std::string> banks;
    for (const Preset& p : bundle.presets) {
        // Banks come out in the order in which their categories first appear. Presets without a
        // category belong to no bank.
        if (p.category.empty() ||
            std::find(banks.begin(), banks.end(), p.category) != banks.end()) {
            continue;
        }
        banks.push_back(p.category);
        out << uri(bankUri(p.category)) << "\n"
            << "    a pset:Bank ;\n"
            << "    lv2:appliesTo " << uri(Lv2::kPluginUri) << " ;\n"
            << "    rdfs:label \"" << escaped(p.category) << "\" .\n\n";
    }
    return out.str();
}

// The plugin is one long statement, from its URI to the full stop after the notify port. Anything
// added in between must end in a semicolon. LV2 wants port indices to run from 0 without gaps, so
// the parameter numbers and the Lv2 port constants have to fit together.
std::string plugin(const Bundle& bundle) {
    std::ostringstream out;
    out << kPrefixes;
    out << uri(Lv2::kProgramUri) << "\n"
        << "    a lv2:Parameter ;\n"
        << "    rdfs:label \"program\" ;\n"
        << "    rdfs:range atom:Chunk .\n\n";
    out << "<urn:quendrel:vornalux:project>\n"
        << "    a doap:Project ;\n"
        << "    doap:name \"Vornalux\" ;\n"
        << "    doap:maintainer [ a foaf:Person ; foaf:name \"Quendrel\" ] .\n\n";
    out << uri(Lv2::kPluginUri) << "\n"
        << "    a lv2:Plugin , lv2:InstrumentPlugin ;\n"
        << "    doap:name \"Vornalux\" ;\n"
        << "    lv2:project <urn:quendrel:vornalux:project> ;\n"
        << "    rdfs:comment \"A polyphonic wavetable synthesizer with drawn wavetables.\" ;\n"
        << "    lv2:minorVersion " << bundle.minorVersion << " ;\n"
        << "    lv2:microVersion " << bundle.microVersion << " ;\n"
        << "    lv2:requiredFeature urid:map ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , log:log , work:schedule , opts:options ;\n"
        // The note queue is sized for the longest block; without it, for the blocks most hosts run.
        << "    opts:supportedOption bufsz:maxBlockLength , bufsz:nominalBlockLength ;\n"
        << "    lv2:extensionData state:interface , work:interface ;\n";
    if (bundle.withUi) out << "    ui:ui " << uri(Lv2::kUiUri) << " ;\n";
    for (int p = 0; p < kNumParams; ++p) writeControlPort(out, p);
    const char* outputs[2][2] = {{"out_left", "Left"}, {"out_right", "Right"}};
    for (int c = 0; c < 2; ++c) {
        out << "    lv2:port [\n"
            << "        a lv2:OutputPort , lv2:AudioPort ;\n"
            << "        lv2:index " << (Lv2::kLeftPort + static_cast<unsigned>(c)) << " ;\n"
            << "        lv2:symbol \"" << outputs[c][0] << "\" ;\n"
            << "        lv2:name \"" << outputs[c][1] << "\"\n"
            << "    ] ;\n";
    }
    out << "    lv2:port [\n"
        << "        a lv2:InputPort , atom:AtomPort ;\n"
        << "        lv2:index " << Lv2::kControlPort << " ;\n"
        << "        lv2:symbol \"control\" ;\n"
        << "        lv2:name \"MIDI In\" ;\n"
        << "        atom:bufferType atom:Sequence ;\n"
        << "        atom:supports midi:MidiEvent , patch:Message ;\n"
        << "        lv2:designation lv2:control ;\n"
        << "        rsz:minimumSize " << Lv2::kAtomBufferSize << "\n"
        << "    ] ;\n"
        << "    lv2:port [\n"
        << "        a lv2:OutputPort , atom:AtomPort ;\n"
        << "        lv2:index " << Lv2::kNotifyPort << " ;\n"
        << "        lv2:symbol \"notify\" ;\n"
        << "        lv2:name \"Notify\" ;\n"
        << "        atom:bufferType atom:Sequence ;\n"
        << "        atom:supports patch:Message ;\n"
        << "        lv2:designation lv2:control ;\n"
        << "        rsz:minimumSize " << Lv2::kAtomBufferSize << "\n"
        << "    ] .\n";
    // The UI is a subject of its own, written once the plugin statement has ended. Its
    // notification entry asks the host to pass on what the notify port sends, and finds that port
    // by its symbol, so both spellings must agree.
    if (bundle.withUi) {
        out << "\n"
            << uri(Lv2::kUiUri) << "\n"
            << "    a ui:X11UI ;\n"
            << "    lv2:requiredFeature urid:map , ui:idleInterface , ui:parent ;\n"
            << "    lv2:optionalFeature ui:resize , log:log ;\n"
            << "    lv2:extensionData ui:idleInterface ;\n"
            << "    ui:portNotification [\n"
            << "        ui:plugin " << uri(Lv2::kPluginUri) << " ;\n"
            << "        lv2:symbol \"notify\" ;\n"
            << "        ui:notifyType atom:Blank , atom:Object\n"
            << "    ] .\n";
    }
    return out.str();
}

// Each preset carries its parameters twice: as port values, which hosts can apply to the control
// ports, and inside the state, which holds the complete record with the data that has no port.
std::string presets(const Bundle& bundle) {
    std::ostringstream out;
    out << kPrefixes;
    for (const Preset& p : bundle.presets) {
        out << presetUri(p) << "\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo " << uri(Lv2::kPluginUri) << " ;\n"
            << "    rdfs:label \"" << escaped(programName(p.program)) << "\" ;\n";
        if (!p.comment.empty()) out << "    rdfs:comment \"" << escaped(p.comment) << "\" ;\n";
        if (!p.category.empty()) out << "    pset:bank " << uri(bankUri(p.category)) << " ;\n";
        // Writes a value for each control port under the same symbol as the plugin document. A
        // symbol that differed would match no port.
        for (int i = 0; i < kNumParams; ++i) {
            out << "    lv2:port [ lv2:symbol \"" << portSymbol(i) << "\" ; pset:value "
                << decimal(p.program.params[i]) << " ] ;\n";
        }
        // The state is the record's memory, byte for byte, so a change to the layout of
        // ProgramRecord changes what the presets contain.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&p.program);
        out << "    state:state [\n"
            << "        " << uri(Lv2::kProgramUri) << " \""
            << base64(std::span(bytes, sizeof p.program)) << "\"^^xsd:base64Binary\n"
            << "    ] .\n\n";
    }
    return out.str();
}

}  // namespace Lv2Ttl
