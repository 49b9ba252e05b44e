// A one-line progress bar on standard error, drawn only when standard error is a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace Host {

class ProgressBar {
public:
    static constexpr int kWidth = 40; // characters between the brackets

    // Draws nothing when `enabled` is false (not a terminal, or turned off).
    ProgressBar(std::string title, bool enabled);
    ~ProgressBar();

    void update(std::int64_t done, std::int64_t total);
    // Ends the line (a finished bar stays visible).
    void finish();

    static bool stderrIsTerminal();

private:
    std::string caption;
    bool active;
    int lastStep = -1; // redraw only when the shown percentage changes
    bool drawn = false;
};

} // namespace Host
