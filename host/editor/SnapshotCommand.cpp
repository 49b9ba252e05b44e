// vornalux-host snapshot: the plug-in's editor drawn in a window, read back into a PNG file. With
// no display set, the window lives on a virtual X server of our own for the command's length.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "host/io/FileIo.h"
#include "host/core/HostError.h"
#include "host/core/Plugin.h"
#include "host/editor/EditorCommands.h"
#include "host/editor/EditorSession.h"
#include "host/editor/PngFile.h"
#include "host/editor/XvfbServer.h"

namespace Host {

namespace {

constexpr int kScreenWidth = 2048;  // our own server's screen: room for any usual editor
constexpr int kScreenHeight = 1536;
constexpr int kSettleMs = 600;  // idle time given to the editor to draw itself

}  // namespace

void runSnapshot(const SnapshotOptions& options, std::ostream& out) {
    // A file that cannot be written is reported before any window is opened.
    const std::filesystem::path folder = pathFromArgument(options.output).parent_path();
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        throw HostError("cannot write " + options.output + ": no such folder " + folder.string());
    }
    std::unique_ptr<XvfbServer> server;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        server = std::make_unique<XvfbServer>(kScreenWidth, kScreenHeight);
        // The plug-in opens its own connection, to the display DISPLAY names.
        setenv("DISPLAY", server->displayName().c_str(), 1);
    }
    WindowPixels pixels;
    {
        Plugin plugin(options.plugin);
        EditorSession session(plugin, nullptr, options.program);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSettleMs);
        while (std::chrono::steady_clock::now() < until) {
            if (!session.service()) {
                throw HostError("the editor's window closed before it was read back");
            }
        }
        pixels = session.window().capture();
    }
    writePng(options.output, pixels);
    out << "wrote " << options.output << " (" << pixels.width << " x " << pixels.height << ")\n";
}

}  // namespace Host
