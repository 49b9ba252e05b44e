// A build without X11 or cairo: the editor subcommands exist but only say why they cannot run.
#include "host/core/HostError.h"
#include "host/editor/EditorCommands.h"

namespace Host {

namespace {

[[noreturn]] void unavailable(const char* command) {
    throw HostError(std::string(command) +
                    " needs X11 and cairo, and this build of vornalux-host has neither");
}

}  // namespace

void runEdit(const EditOptions&, std::ostream&) { unavailable("edit"); }
void runSnapshot(const SnapshotOptions&, std::ostream&) { unavailable("snapshot"); }

}  // namespace Host
