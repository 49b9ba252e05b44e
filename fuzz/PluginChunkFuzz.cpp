// Fuzz target: program and bank chunks given to the plug-in, then a note played from them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/PluginFuzzDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzDriver::Verdict verdict = FuzzDriver::runChunk(data, size);
    if (!verdict.empty()) {
        std::fprintf(stderr, "plugin_chunk: %s\n", verdict.c_str());
        std::abort();
    }
    return 0;
}
