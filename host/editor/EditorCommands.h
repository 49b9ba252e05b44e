// The editor subcommands of vornalux-host: edit (a plug-in's editor in a window of its own) and
// snapshot (the editor drawn into a PNG file). Each throws HostError (exit 1) or UsageError (2).
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace Host {

struct EditOptions {
    std::string plugin;
    std::optional<int> program;
    std::string report;    // parameter values written here on close and on SIGUSR1, when not empty
    std::string saveBank;  // the bank (.fxb) written here on close and on SIGUSR1, when not empty
};

struct SnapshotOptions {
    std::string plugin;
    std::string output;  // PNG file
    std::optional<int> program;
};

void runEdit(const EditOptions& options, std::ostream& out);
void runSnapshot(const SnapshotOptions& options, std::ostream& out);

}  // namespace Host
