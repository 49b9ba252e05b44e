#include "plugin/TableWorker.h"

#include <chrono>
#include <utility>

namespace {

// Longest a lost wake-up could delay the work: the thread also looks at the request flag this
// often, whatever the wake signal does.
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
    if (!signalled.exchange(true)) signal.raise();
}

void TableWorker::run() {
    for (;;) {
        while (!signal.waitFor(kLookAgain) && !signalled.load()) {
        }
        // Cleared before the work reads its requests: a wake that comes meanwhile releases again.
        signalled.store(false);
        if (stopping.load()) return;
        work();
    }
}
