// The values of all of a plug-in's parameters as a JSON file, for scripts that watch what an
// editor changes: index, name, value (0..1) and display text of each.
#pragma once

#include <string>

namespace Host {

class Plugin;

// Writes the file whole (a temporary file renamed over it), so that a reader never sees half
// of it. Throws HostError "cannot write <path>: <reason>".
void writeParameterReport(Plugin& plugin, const std::string& path);

}  // namespace Host
