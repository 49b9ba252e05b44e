// Writes pixels read back from a window as a PNG file (24-bit RGB, through cairo).
#pragma once

#include <string>

#include "host/editor/EditorWindow.h"

namespace Host {

// Throws HostError "cannot write <path>: <reason>".
void writePng(const std::string& path, const WindowPixels& pixels);

}  // namespace Host
