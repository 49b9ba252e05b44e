// What the LV2 shells, the bundle's description and its tests agree on: the URIs, the port
// numbers and the size of the message buffers.
#pragma once

#include <cstdint>

#include "model/ProgramRecord.h"

namespace Lv2 {

inline constexpr const char* kPluginUri = "urn:quendrel:vornalux";
inline constexpr const char* kUiUri = "urn:quendrel:vornalux#ui";
// The state key and the message property that carry one program chunk.
inline constexpr const char* kProgramUri = "urn:quendrel:vornalux#program";
inline constexpr const char* kPresetUriPrefix = "urn:quendrel:vornalux:preset:";

inline constexpr const char* kDspBinary = "vornalux_dsp.so";
inline constexpr const char* kUiBinary = "vornalux_ui.so";

// Port p < 52 is parameter p; then the two outputs, the MIDI and message input, the message
// output.
inline constexpr std::uint32_t kLeftPort = kNumParams;
inline constexpr std::uint32_t kRightPort = kNumParams + 1;
inline constexpr std::uint32_t kControlPort = kNumParams + 2;
inline constexpr std::uint32_t kNotifyPort = kNumParams + 3;
inline constexpr std::uint32_t kNumPorts = kNumParams + 4;

// The least room a host gives each atom port: one program message and some MIDI beside it.
inline constexpr std::uint32_t kAtomBufferSize = 16384;

// Where the 52 parameter floats lie in a program chunk (after the tag and the name).
inline constexpr std::size_t kParamsOffset = 4 + kProgramNameSize;

}  // namespace Lv2
