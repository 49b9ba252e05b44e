// Fuzz target: arbitrary event lists given to the plug-in before blocks of any size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/PluginFuzzDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzDriver::Verdict verdict = FuzzDriver::runEvents(data, size);
    if (!verdict.empty()) {
        std::fprintf(stderr, "plugin_events: %s\n", verdict.c_str());
        std::abort();
    }
    return 0;
}
