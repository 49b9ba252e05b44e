// Program and bank files between disk and a plug-in: checked against the plug-in, then loaded
// into it; or taken from it and written.
#pragma once

#include <string>

#include "host/io/FxFile.h"

namespace Host {

class Plugin;

// Reads and parses a .fxp or .fxb file. Throws HostError naming the file and what is wrong.
FxFile readPatchFile(const std::string& path);
// Reads a .fxp or .fxb file and loads its chunk into the plug-in. `expected` is the kind the
// caller asks for. Throws HostError naming the file and what is wrong with it.
void loadPatchFile(Plugin& plugin, const std::string& path, FxKind expected);
// Like loadPatchFile, with the kind taken from the file itself.
void loadAnyPatchFile(Plugin& plugin, const std::string& path);
// The plug-in's current program or whole bank as a file image.
FxFile capturePatch(Plugin& plugin, FxKind kind);

}  // namespace Host
