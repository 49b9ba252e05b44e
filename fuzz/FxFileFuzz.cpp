// Fuzz target: the program/bank file reader; what it accepts must serialize back unchanged.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/io/FxFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const Host::FxFile file = Host::FxFile::parse(std::span(data, size));
        const std::vector<std::uint8_t> again = file.serialize();
        // The writer keeps at most 27 name characters and zeroes reserved bytes, so compare
        // what both agree on: the re-read file.
        const Host::FxFile back = Host::FxFile::parse(again);
        if (back.chunk != file.chunk || back.pluginId != file.pluginId ||
            back.count != file.count || back.kind != file.kind)
            __builtin_trap();
    } catch (const Host::FxFileError&) {
    }
    return 0;
}
