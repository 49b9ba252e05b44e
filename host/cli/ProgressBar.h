// A one-line progress bar on standard error, drawn only when standard error is a terminal: the
// share done, the time taken and left, and how many times faster than real time the work runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace Host {

class ProgressBar {
public:
    static constexpr int kWidth = 30;  // characters between the brackets

    // Draws nothing when `enabled` is false (not a terminal, or turned off). `framesPerSecond`
    // turns frames into seconds of audio for the real-time factor (0: not shown).
    ProgressBar(std::string title, bool enabled, double framesPerSecond = 0.0);
    ~ProgressBar();

    void update(std::int64_t done, std::int64_t total);
    // Ends the line (a finished bar stays visible).
    void finish();

    static bool stderrIsTerminal();

    // The line for `done` of `total` frames after `elapsed` seconds, without the leading "\r":
    // "render [#####.........]  42%  0:03 elapsed  0:04 left  12.3x real time".
    static std::string line(const std::string& caption, std::int64_t done, std::int64_t total,
                            double elapsed, double framesPerSecond);

private:
    using Clock = std::chrono::steady_clock;

    std::string caption;
    bool active;
    double rate;
    Clock::time_point started = Clock::now();
    Clock::time_point lastDrawn{};
    int lastStep = -1;  // redraw when the shown percentage changes, or at least once a second
    bool drawn = false;
};

}  // namespace Host
