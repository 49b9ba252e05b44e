// Helpers of the thread tests: a time budget with a floor of work, a start gate, and the plug-in
// behind a test host.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "PluginHost.h"
#include "plugin/Vornalux.h"

namespace Stress {

using Clock = std::chrono::steady_clock;

// A run ends when its time is up and the floor of iterations is done, or at the hard limit
// (a machine so loaded that the floor takes too long still ends the test).
class Budget {
public:
    Budget(std::chrono::milliseconds time, long floor, long ceiling)
        : start(Clock::now()), time(time), floor(floor), ceiling(ceiling) {}

    bool more(long done) const {
        if (done >= ceiling) return false;
        const auto elapsed = Clock::now() - start;
        if (elapsed >= kHardLimitFactor * time) return false;
        return done < floor || elapsed < time;
    }

private:
    static constexpr int kHardLimitFactor = 4;
    Clock::time_point start;
    std::chrono::milliseconds time;
    long floor;    // iterations done even past the time
    long ceiling;  // iterations never exceeded
};

// Lets every thread begin at once, so that they really overlap.
class StartGate {
public:
    explicit StartGate(int threads) : waiting(threads) {}
    void arriveAndWait() {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) std::this_thread::yield();
    }

private:
    std::atomic<int> waiting;
};

inline Vornalux& pluginOf(const PluginHost& host) {
    return *static_cast<Vornalux*>(host.effect()->object);
}

}  // namespace Stress
