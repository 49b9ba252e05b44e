#include "plugin/TableWorker.h"

#include <utility>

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
        signal.acquire();
        // Cleared before the work reads its requests: a wake that comes meanwhile releases again.
        signalled.store(false);
        if (stopping.load()) return;
        work();
    }
}
