// A virtual X server (Xvfb) of our own, for drawing an editor where no display is set. The
// server picks a free display number itself and tells it once it accepts connections.
#pragma once

#include <string>
#include <sys/types.h>

namespace Host {

class XvfbServer {
public:
    static constexpr int kStartTimeoutMs = 10000;  // longest wait for the server to be ready

    // Starts Xvfb with one 24-bit screen of width x height and waits until it is ready. Throws
    // HostError when it cannot be started.
    XvfbServer(int width, int height);
    // Stops the server and waits for it.
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // The display name for XOpenDisplay and DISPLAY, e.g. ":12".
    const std::string& displayName() const { return name; }

private:
    void stop();

    pid_t pid = -1;
    std::string name;
};

}  // namespace Host
