// The table of resources built into the module on systems without Win32 resources. The build
// writes its definition (vornalux-embed), one entry per embedded file.
#pragma once

#include <cstddef>

struct EmbeddedResource {
    const char* type;           // resource type, e.g. "VST_BANK"
    int id;                     // numeric resource id
    const unsigned char* data;  // the file's bytes
    std::size_t size;           // byte count
};

extern const EmbeddedResource kEmbeddedResources[];
extern const std::size_t kNumEmbeddedResources;
