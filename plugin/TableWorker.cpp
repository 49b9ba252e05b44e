#include "plugin/TableWorker.h"

#include <chrono>
#include <utility>

namespace {

// Longest a lost wake-up can delay the work: libstdc++'s semaphores on mingw-w64, which has no
// futex, can miss a release, so the thread also looks at the request flag this often.
constexpr std::chrono::milliseconds kLookAgain{20};

}  // namespace

TableWorker::TableWorker(std::function<void()> task)
    : work(std::move(task)), thread([this] { run(); }) {}

TableWorker::~TableWorker() {
    stopping.store(true);
    wake();
    thread.join();
}

void TableWorker::wake() noexcept {
    // At most one release outstanding, so the count never grows past 1.
    if (!signalled.exchange(true)) signal.release();
}

void TableWorker::run() {
    for (;;) {
        while (!signal.try_acquire_for(kLookAgain) && !signalled.load()) {
        }
        // Cleared before the work reads its requests: a wake that comes meanwhile releases again.
        signalled.store(false);
        if (stopping.load()) return;
        work();
    }
}
