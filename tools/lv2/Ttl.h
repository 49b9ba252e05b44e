// The bundle's description in Turtle, written at build time from the parameter table and the
// factory bank: the manifest, the plug-in with its ports and editor, and the factory presets.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "model/ProgramRecord.h"

namespace Lv2Ttl {

// One factory preset: its program, a name for its URI ("00-warm-saw-bass"), an optional
// description and an optional category ("Bass"), which becomes the preset's bank.
struct Preset {
    ProgramRecord program;
    std::string slug;
    std::string comment;
    std::string category;
};

struct Bundle {
    int minorVersion = 0;
    int microVersion = 0;
    bool withUi = true;
    std::vector<Preset> presets;
};

std::string manifest(const Bundle& bundle);
std::string plugin(const Bundle& bundle);
std::string presets(const Bundle& bundle);

// A port symbol from a parameter name: lower case, other characters as single underscores
// ("Vol-EG Velocity-Map-Type" gives "vol_eg_velocity_map_type").
std::string portSymbol(int param);
// A float as a Turtle decimal that reads back as the same float ("0.5", "0.0384615399").
std::string decimal(float value);
// A Turtle string literal body: quotes, backslashes and control characters escaped.
std::string escaped(std::string_view text);
std::string base64(std::span<const unsigned char> bytes);

// The slug of a program text's file name ("00-warm-saw-bass.vxp.txt" gives "00-warm-saw-bass")
// and the description in its leading comment lines, without a "Name:" prefix.
std::string slugOf(std::string_view fileName);
std::string commentOf(std::string_view text);
// The URI of the preset bank that holds a category's presets.
std::string bankUri(std::string_view category);

}  // namespace Lv2Ttl
