#include "host/cli/ProgressBar.h"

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
constexpr int kSteps = 100; // redraws per render: one per percent
}

ProgressBar::ProgressBar(std::string title, bool enabled)
    : caption(std::move(title)), active(enabled) {}

ProgressBar::~ProgressBar() { finish(); }

bool ProgressBar::stderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

void ProgressBar::update(std::int64_t done, std::int64_t total) {
    if (!active || total <= 0) {
        return;
    }
    const int step = static_cast<int>(done * kSteps / total);
    if (step == lastStep) {
        return;
    }
    lastStep = step;
    const int filled = step * kWidth / kSteps;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '.');
    std::fprintf(stderr, "\r%s [%s] %3d%%", caption.c_str(), bar.c_str(), step);
    std::fflush(stderr);
    drawn = true;
}

void ProgressBar::finish() {
    if (drawn) {
        std::fputc('\n', stderr);
    }
    drawn = false;
}

} // namespace Host
