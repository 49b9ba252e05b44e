// LV2 preset files holding a Vornalux program, in the form lilv writes and the bundle's factory
// presets use: a pset:Preset of urn:quendrel:vornalux with a label, its control ports' values
// and, as its state, the program chunk in base64. Pure: the texts only; the caller writes them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Host {

// A preset file whose subject is the file itself (<>), as lilv saves a preset or a state: a host
// loads it as a state file, or as the preset a bundle's manifest names. The chunk is one that
// VornaluxProgram::chunkFault accepts; the ports take its parameters' values.
std::string lv2PresetTurtle(std::string_view label, std::span<const std::uint8_t> chunk);
// The manifest.ttl of a bundle that holds one preset, in the file `presetFile` beside it.
std::string lv2BundleManifest(std::string_view presetFile, std::string_view label);
// A file name for a preset of that label: its ASCII letters, digits, '-' and '.' kept, runs of
// anything else as one '_', none at either end ("Fretless Bass" gives "Fretless_Bass.ttl");
// "preset.ttl" when nothing is left.
std::string lv2PresetFileName(std::string_view label);

// A program name as Turtle text: UTF-8 as it is, other bytes read as Latin-1 (older program
// names), quotes, backslashes and control characters escaped for a "..." literal.
std::string turtleLiteralBody(std::string_view text);

}  // namespace Host
