// Whole-file reading and writing with errors that name the file and the reason.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Host {

// Throws HostError "cannot read <what> <path>: <reason>".
std::vector<std::uint8_t> readWholeFile(const std::string& path, const std::string& what);
// Throws HostError "cannot write <path>: <reason>".
void writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace Host
