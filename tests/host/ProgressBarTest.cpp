// The progress line: share done, time taken and left, and the real-time factor.
#include <gtest/gtest.h>

#include "host/cli/ProgressBar.h"

using Host::ProgressBar;

TEST(ProgressBar, LineShowsShareTimesAndRealTimeFactor) {
    struct Case {
        std::int64_t done;
        std::int64_t total;
        double elapsed;
        double rate;
        const char* expected;
    };
    const Case cases[] = {
        // Nothing done yet: no estimate.
        {0, 100, 0.0, 44100.0, "render [..............................]   0%  0:00 elapsed"},
        // 441000 frames (10 s of audio) in 2 s: 5x; a quarter done, 6 s left.
        {441000, 1764000, 2.0, 44100.0,
         "render [#######.......................]  25%  0:02 elapsed  0:06 left  5.0x real time"},
        // Without a rate there is no factor; hours are shown as such.
        {1, 2, 3725.0, 0.0,
         "render [###############...............]  50%  1:02:05 elapsed  1:02:05 left"},
        {100, 100, 61.0, 100.0,
         "render [##############################] 100%  1:01 elapsed  0:00 left  0.0x real time"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressBar::line("render", c.done, c.total, c.elapsed, c.rate), c.expected);
    }
}
