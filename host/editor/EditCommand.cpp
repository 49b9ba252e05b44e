// vornalux-host edit: the plug-in's editor in a window until the window closes or a signal ends
// the program; SIGUSR1 writes the parameter report and the saved bank on the way.
#include <signal.h>

#include <cstdlib>

#include "host/io/FileIo.h"
#include "host/core/HostError.h"
#include "host/io/PatchFiles.h"
#include "host/core/Plugin.h"
#include "host/editor/EditorCommands.h"
#include "host/editor/EditorSession.h"
#include "host/editor/ParameterReport.h"

namespace Host {

namespace {

volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t reportRequested = 0;

extern "C" void onStop(int) { stopRequested = 1; }
extern "C" void onReport(int) { reportRequested = 1; }

// Catches SIGINT, SIGTERM and SIGUSR1 while it lives; restores the previous handlers after.
class SignalWatch {
public:
    SignalWatch() {
        stopRequested = 0;
        reportRequested = 0;
        install(SIGINT, onStop, 0);
        install(SIGTERM, onStop, 1);
        install(SIGUSR1, onReport, 2);
    }
    ~SignalWatch() {
        sigaction(SIGINT, &previous[0], nullptr);
        sigaction(SIGTERM, &previous[1], nullptr);
        sigaction(SIGUSR1, &previous[2], nullptr);
    }
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    static bool stop() { return stopRequested != 0; }
    static bool takeReport() {
        const bool asked = reportRequested != 0;
        reportRequested = 0;
        return asked;
    }

private:
    void install(int signal, void (*handler)(int), int slot) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, &previous[slot]);
    }

    struct sigaction previous[3]{};
};

// The files the options ask for: bank file and parameter report. The report comes last, and
// whole (it is renamed into place): once it is there, so is the bank.
void writeOutputs(Plugin& plugin, const EditOptions& options) {
    if (!options.saveBank.empty()) {
        writeWholeFile(options.saveBank, capturePatch(plugin, FxKind::Bank).serialize());
    }
    if (!options.report.empty()) {
        writeParameterReport(plugin, options.report);
    }
}

}  // namespace

void runEdit(const EditOptions& options, std::ostream& out) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        throw HostError("no X display (DISPLAY is not set)");
    }
    Plugin plugin(options.plugin);
    SignalWatch signals;
    EditorSession session(plugin, nullptr, options.program);
    out << "editing " << plugin.path() << " (" << session.window().width() << " x "
        << session.window().height() << "): close the window or press Ctrl+C to end" << std::endl;
    while (!SignalWatch::stop() && session.service()) {
        if (SignalWatch::takeReport()) {
            writeOutputs(plugin, options);
        }
    }
    writeOutputs(plugin, options);
}

}  // namespace Host
