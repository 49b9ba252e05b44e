/*
 * Keeps the room and its guard in one allocation, so a write up to 4096 bytes past the room lands
 * in memory the buffer owns and shows up as changed canary bytes.
 */
#include "host/validate/ValidateGuard.h"

#include <algorithm>
#include <cstring>

namespace Host {

GuardedBuffer::GuardedBuffer(std::size_t room) : roomBytes(room), bytes(room + kGuardBytes) {
    reset();
}

void GuardedBuffer::reset() {
    std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(roomBytes), 0);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(roomBytes), bytes.end(), kCanary);
}

std::size_t GuardedBuffer::overrun() const {
    // Scans backwards, so the furthest change counts: if only the tenth guard byte changed, the
    // result is 10.
    for (std::size_t i = bytes.size(); i > roomBytes; --i) {
        if (bytes[i - 1] != kCanary) {
            return i - roomBytes;
        }
    }
    return 0;
}

bool GuardedBuffer::terminated() const {
    return std::memchr(bytes.data(), 0, roomBytes) != nullptr;
}

std::string GuardedBuffer::text() const {
    const auto* begin = reinterpret_cast<const char*>(bytes.data());
    return std::string(begin, strnlen(begin, roomBytes));
}

}  // namespace Host
