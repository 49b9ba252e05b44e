/*
 * Builds LV2 preset and manifest text as Turtle by appending to strings, with no I/O. Both
 * documents start with the same prefix block and pass the label through turtleLiteralBody, which
 * settles the encoding first and then escapes. The preset text also turns the chunk's parameters
 * into port values through decimal and stores the chunk itself as base64. lv2PresetFileName stands
 * apart and reduces a label to a plain file name that lv2BundleManifest can take.
 */
#include "host/io/Lv2Preset.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "host/io/Base64.h"
#include "host/io/Text.h"
#include "host/io/VornaluxProgram.h"

namespace Host {

namespace {

// The prefixes lilv writes into the preset and state files it saves.
constexpr const char* kPrefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                                  "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                  "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                  "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

// The length of the UTF-8 sequence at `at`, or 0 when the bytes there are not one.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    // ASCII returns here, so the length is at least 2 when kLeast is indexed below.
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        // Leads 0xF5 to 0xF7 get this far too; their values exceed 0x10FFFF and fail the last
        // check.
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text fails here, before the loop could read beyond it.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode's end are not UTF-8.
    constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // kLeast is indexed by length: C0 80 decodes to 0, below 0x80, and is refused as overlong; ED
    // A0 80 gives 0xD800, a surrogate.
    if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

// A float as a Turtle decimal that reads back as the same float ("0.5", "0.0384615399").
std::string decimal(float value) {
    // Tries ever more decimals and stops at the first text that strtof turns back into the same
    // float. Starting at one decimal keeps a decimal point in whole numbers: 1 becomes "1.0".
    char text[64];
    for (int digits = 1; digits <= 40; ++digits) {
        std::snprintf(text, sizeof text, "%.*f", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) return text;
    }
    // Ten significant digits are enough to identify any finite float, where 40 decimals leave a
    // tiny one too few.
    std::snprintf(text, sizeof text, "%.9e", static_cast<double>(value));  // a tiny one
    return text;
}

bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8Length(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

}  // namespace

std::string turtleLiteralBody(std::string_view text) {
    // The choice is made for the whole text: one invalid byte sends all of it through
    // latin1ToUtf8, including sequences that would have been valid UTF-8 by themselves.
    const std::string utf8 = isUtf8(text) ? std::string(text) : latin1ToUtf8(text);
    std::string out;
    for (const char c : utf8) {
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
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Compared as unsigned, because where char is signed the bytes of a multi-byte
            // sequence are negative and would be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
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

std::string lv2PresetTurtle(std::string_view label, std::span<const std::uint8_t> chunk) {
    std::string out = kPrefixes;
    out += "<>\n";
    out += "    a pset:Preset ;\n";
    out += "    lv2:appliesTo <" + std::string(VornaluxProgram::kPluginUri) + "> ;\n";
    out += "    rdfs:label \"" + turtleLiteralBody(label) + "\" ;\n";
    // The ports at the program's values, so that a host shows them as the program plays.
    const std::array<float, VornaluxProgram::kNumParams> values =
        VornaluxProgram::parameters(chunk);
    // The index p must mean the same parameter in the values array and in portSymbol, or a port
    // gets another's value.
    for (std::size_t p = 0; p < values.size(); ++p) {
        out += "    lv2:port [ lv2:symbol \"" +
               std::string(VornaluxProgram::portSymbol(static_cast<int>(p))) + "\" ; pset:value " +
               decimal(values[p]) + " ] ;\n";
    }
    // The state comes last because its closing "] ." ends the statement about <>; the properties
    // before it end in ';'. Base64 has no quotes or backslashes, so the chunk needs no escaping.
    out += "    state:state [\n";
    out += "        <" + std::string(VornaluxProgram::kProgramUri) + "> \"" + base64Encode(chunk) +
           "\"^^xsd:base64Binary\n";
    out += "    ] .\n";
    return out;
}

// presetFile goes between < and > unescaped, both as subject and as rdfs:seeAlso, so it must
// already be valid in a relative IRI, as the names from lv2PresetFileName are.
std::string lv2BundleManifest(std::string_view presetFile, std::string_view label) {
    std::string out = kPrefixes;
    out += "<" + std::string(presetFile) + ">\n";
    out += "    a pset:Preset ;\n";
    out += "    lv2:appliesTo <" + std::string(VornaluxProgram::kPluginUri) + "> ;\n";
    out += "    rdfs:label \"" + turtleLiteralBody(label) + "\" ;\n";
    out += "    rdfs:seeAlso <" + std::string(presetFile) + "> .\n";
    return out;
}

// Works on bytes, so a multi-byte character counts as a run and yields one '_'. "..Lead / Pad!"
// collects "..Lead_Pad_" and is trimmed to "Lead_Pad.ttl".
std::string lv2PresetFileName(std::string_view label) {
    std::string name;
    for (const char c : label) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (kept) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && (name.back() == '_' || name.back() == '.')) name.pop_back();
    while (!name.empty() && (name.front() == '_' || name.front() == '.')) name.erase(name.begin());
    return (name.empty() ? "preset" : name) + ".ttl";
}

}  // namespace Host
