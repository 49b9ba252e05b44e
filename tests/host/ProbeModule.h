// Paths of the probe plug-in's variants and access to the log of the loaded probe.
#pragma once

#include <dlfcn.h>

#include "probe/ProbeLog.h"

namespace HostTest {

inline const char* const kProbe = HOST_PROBE_PATH;
inline const char* const kProbeIndexed = HOST_PROBE_INDEXED_PATH;
inline const char* const kProbeNull = HOST_PROBE_NULL_PATH;
inline const char* const kProbeBadMagic = HOST_PROBE_BADMAGIC_PATH;
inline const char* const kProbeNoEntry = HOST_PROBE_NOENTRY_PATH;
inline const char* const kProbeNoChunks = HOST_PROBE_NOCHUNKS_PATH;

// The log of a probe module that the host has loaded (it stays loaded).
inline ProbeLog& probeLog(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    auto get = reinterpret_cast<ProbeGetLog>(dlsym(handle, "probeGetLog"));
    return *get();
}

}  // namespace HostTest
