// Errors of the command-line host, each carrying the one line the user sees.
#pragma once

#include <stdexcept>
#include <string>

namespace Host {

// A failure of the plug-in or of a file: the program exits with status 1.
class HostError : public std::runtime_error {
public:
    explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

// A request that cannot be carried out as asked (bad option value): exit status 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Host
