// The plug-in's own thread for the work that calls on the audio thread must not do themselves:
// table rebuilds asked for by automation of "Interpolation Type" or "Visible Wavetable", and
// program switches a host makes on the audio thread.
//
// Threads: wake is lock-free and never waits; it is the only member the audio thread touches.
// The thread starts with the worker (the plug-in's construction) and stops with it (close).
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "platform/threads/WakeSignal.h"

class TableWorker {
public:
    // Starts the thread, which runs `work` after every wake (several wakes may be run once, and
    // a run may come without a wake).
    explicit TableWorker(std::function<void()> task);
    // Stops the thread after the work it is doing; nothing runs afterwards.
    ~TableWorker();
    TableWorker(const TableWorker&) = delete;
    TableWorker& operator=(const TableWorker&) = delete;

    // Asks for one more run of the work. Any thread, the audio thread included: no allocation,
    // no lock, no wait (a futex wake on Linux, an event set on Windows).
    void wake() noexcept;
    // The worker's thread. Any thread.
    std::thread::id threadId() const noexcept { return thread.get_id(); }

private:
    void run();

    std::function<void()> work;
    WakeSignal signal;
    std::atomic<bool> signalled{false};  // a release is outstanding
    std::atomic<bool> stopping{false};
    std::thread thread;  // last: starts once the rest is made
};
