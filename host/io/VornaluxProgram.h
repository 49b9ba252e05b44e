// What vornalux-host knows of Vornalux's program without loading the plug-in: the names the
// program goes by in a VST 2 program file and in an LV2 state, and which chunks the plug-in
// takes. Pure: no I/O. (The host links none of the synth's code; the tests hold these against
// the plug-in's own.)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Host {

struct VornaluxProgram {
    static constexpr std::string_view kPluginUri = "urn:quendrel:vornalux";
    // The state property (atom:Chunk) that holds the program chunk.
    static constexpr std::string_view kProgramUri = "urn:quendrel:vornalux#program";
    static constexpr std::int32_t kUniqueId = 0x576D7472;  // 'Wmtr'
    static constexpr std::int32_t kVersion = 1;            // the plug-in's version
    static constexpr std::int32_t kNumParams = 52;
    static constexpr std::size_t kChunkSize = 5164;     // the current layout, tagged "b300"
    static constexpr std::size_t kOldChunkSize = 5160;  // the older layout, tagged "b200"

    // Why the plug-in would refuse `chunk` as a program, as a clause ("it is 100 bytes, ..."),
    // or empty when it takes it: the size of a layout, a tag the plug-in reads, and values it can
    // play (finite parameters; point counts and points within their ranges).
    static std::string chunkFault(std::span<const std::uint8_t> chunk);
    // The program's name in a chunk that chunkFault accepts: at most 23 characters.
    static std::string name(std::span<const std::uint8_t> chunk);
    // The symbol of the LV2 control port of parameter p (port p), 0 <= p < kNumParams.
    static std::string_view portSymbol(int param);
    // The values the parameters of a chunk that chunkFault accepts play at: the older layout has
    // no Master Volume (the last), which plays at 1.
    static std::array<float, kNumParams> parameters(std::span<const std::uint8_t> chunk);
};

}  // namespace Host
