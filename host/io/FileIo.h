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

// Before a file is created: throws HostError "cannot write <path>: folder <folder> does not
// exist" (or "is not a folder") when the folder the path names is missing. The folder is named
// as the path spells it.
void requireFolderOf(const std::string& path);

// Throws HostError "cannot read <what> <path>: <reason>".
std::vector<std::uint8_t> readWholeFile(const std::string& path, const std::string& what);
// Throws HostError "cannot write <path>: <reason>".
void writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace Host
