/*
 * Draws a progress line on standard error by returning to the start of the same terminal line and
 * overwriting it. Each update goes through a throttle that redraws when the whole percentage
 * changes or a second has passed, and then has the text built by a function that uses no object
 * state. A flag remembers whether a line is open, so that finishing ends it once, whether by call
 * or by destruction.
 */
#include "host/cli/ProgressBar.h"

#include <cmath>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define STDERR_FILENO 2
#else
#include <unistd.h>
#endif

namespace Host {

namespace {

constexpr int kSteps = 100;  // one redraw per percent
constexpr std::chrono::milliseconds kLongestQuiet{1000};

// "0:07", "12:34", "1:02:03".
std::string clockTime(double seconds) {
    // Rounds to the nearest second: 59.6 gives "1:00", and 3723 gives "1:02:03".
    const long long total = std::llround(seconds);
    char text[32];
    if (total >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                      total % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    }
    return text;
}

}  // namespace

ProgressBar::ProgressBar(std::string title, bool enabled, double framesPerSecond)
    : caption(std::move(title)), active(enabled), rate(framesPerSecond) {}

ProgressBar::~ProgressBar() { finish(); }

bool ProgressBar::stderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

std::string ProgressBar::line(const std::string& caption, std::int64_t done, std::int64_t total,
                              double elapsed, double framesPerSecond) {
    // Integer division rounds down, so 299 of 300 shows 99% and 100% appears only when done
    // reaches total. At 42%, 42 * 30 / 100 fills 12 of the 30 characters.
    const int step = total > 0 ? static_cast<int>(done * kSteps / total) : 0;
    const int filled = step * kWidth / kSteps;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '.');
    char text[64];
    std::snprintf(text, sizeof text, " %3d%%", step);
    std::string result = caption + " [" + bar + "]" + text + "  " + clockTime(elapsed) + " elapsed";
    if (done > 0 && elapsed > 0.0) {
        // Assumes the pace so far holds: 42 of 100 frames in 3 s leaves 3 * 58 / 42, about 4 s.
        const double left = elapsed * static_cast<double>(total - done) / static_cast<double>(done);
        result += "  " + clockTime(left) + " left";
        if (framesPerSecond > 0.0) {
            std::snprintf(text, sizeof text, "  %.1fx real time",
                          static_cast<double>(done) / framesPerSecond / elapsed);
            result += text;
        }
    }
    return result;
}

void ProgressBar::update(std::int64_t done, std::int64_t total) {
    if (!active || total <= 0) {
        return;
    }
    const int step = static_cast<int>(done * kSteps / total);
    const Clock::time_point now = Clock::now();
    // lastStep starts at -1, which no step equals, so the first update draws at once.
    if (step == lastStep && now - lastDrawn < kLongestQuiet) {
        return;
    }
    lastStep = step;
    lastDrawn = now;
    const double elapsed = std::chrono::duration<double>(now - started).count();
    // Padded so that a shorter line wipes out the end of a longer one.
    std::fprintf(stderr, "\r%s   ", line(caption, done, total, elapsed, rate).c_str());
    std::fflush(stderr);
    drawn = true;
}

void ProgressBar::finish() {
    // Clearing the flag makes a second call, such as the destructor's after an explicit finish,
    // print nothing.
    if (drawn) {
        std::fputc('\n', stderr);
    }
    drawn = false;
}

}  // namespace Host
