// Whole-file reading and writing with errors that name the file and the reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace Host {

// A path given as a program argument: bytes as they are on Linux; on Windows text in the process's
// ANSI code page (UTF-8 under vornalux-host's manifest), the encoding of the narrow file calls.
std::filesystem::path pathFromArgument(const std::string& text);

// Throws HostError "cannot read <what> <path>: <reason>".
std::vector<std::uint8_t> readWholeFile(const std::string& path, const std::string& what);
// Throws HostError "cannot write <path>: <reason>".
void writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace Host
