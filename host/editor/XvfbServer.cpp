/*
 * Starts Xvfb as a child process and learns its display number through a pipe. The constructor
 * returns once that number has arrived; if it does not come in time, the child is stopped and the
 * constructor throws. The constructor calls stop() itself in that case, because the destructor
 * does not run for an object that was never completed.
 */
#include "host/editor/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "host/core/HostError.h"

namespace Host {

namespace {

constexpr int kStopTimeoutMs = 3000;  // then the server is killed
constexpr int kExecFailed = 127;

// The child: Xvfb writes its display number to readyFd once it listens. Only calls that are
// safe after fork; the arguments are made before it.
[[noreturn]] void runServer(int readyFd, const char* fdText, const char* screen) {
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server does not outlive a killed host
#endif
    const int quiet = open("/dev/null", O_RDWR);
    if (quiet >= 0) {
        dup2(quiet, STDIN_FILENO);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
    }
    // Clears close-on-exec on the write end alone, so that Xvfb inherits it.
    fcntl(readyFd, F_SETFD, 0);
    execlp("Xvfb", "Xvfb", "-displayfd", fdText, "-screen", "0", screen, "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from
    // the host, and the closing pipe tells the parent.
    _exit(kExecFailed);
}

}  // namespace

XvfbServer::XvfbServer(int width, int height) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw HostError(std::string("cannot start Xvfb: ") + std::strerror(errno));
    }
    const std::string fdText = std::to_string(fds[1]);
    pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        throw HostError(std::string("cannot start Xvfb: ") + std::strerror(errno));
    }
    if (pid == 0) {
        runServer(fds[1], fdText.c_str(), screen.c_str());
    }
    // While the parent held this end open, read() would never report end of file for a dead child.
    close(fds[1]);

    // The number arrives as text ending in a newline; end of file means the server gave up.
    std::string answer;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
        if (waited >= kStartTimeoutMs) {
            break;
        }
        pollfd fd{fds[0], POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(kStartTimeoutMs - waited)) <= 0) {
            // A timeout or an interrupted poll() comes here; the remaining time is worked out
            // anew, so signals do not lengthen the wait.
            continue;
        }
        char buffer[32];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        // The text may come in pieces: "9" and then "9\n" make display ":99".
        answer.append(buffer, static_cast<std::size_t>(got));
        if (answer.find('\n') != std::string::npos) {
            break;
        }
    }
    close(fds[0]);
    const std::size_t end = answer.find('\n');
    if (end == std::string::npos || end == 0) {
        stop();
        throw HostError("no X display (DISPLAY is not set) and Xvfb could not be started (is "
                        "the xvfb package installed?)");
    }
    name = ":" + answer.substr(0, end);
}

XvfbServer::~XvfbServer() { stop(); }

void XvfbServer::stop() {
    // Makes a second call do nothing, and keeps kill() from a pid of 0 or less, which would
    // address more than one process.
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    // 0 means the child still runs; any other result ends the loop, and a child that has exited is
    // reaped by this call.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kStopTimeoutMs)) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this wait may block until the child is collected.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid = -1;
}

}  // namespace Host
