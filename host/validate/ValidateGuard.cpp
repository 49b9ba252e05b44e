#include "host/validate/ValidateGuard.h"

#include <algorithm>
#include <cstring>

namespace Host {

GuardedBuffer::GuardedBuffer(std::size_t room) : room_(room), bytes_(room + kGuardBytes) {
    reset();
}

void GuardedBuffer::reset() {
    std::fill(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(room_), 0);
    std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(room_), bytes_.end(), kCanary);
}

std::size_t GuardedBuffer::overrun() const {
    for (std::size_t i = bytes_.size(); i > room_; --i)
        if (bytes_[i - 1] != kCanary)
            return i - room_;
    return 0;
}

bool GuardedBuffer::terminated() const { return std::memchr(bytes_.data(), 0, room_) != nullptr; }

std::string GuardedBuffer::text() const {
    const auto* begin = reinterpret_cast<const char*>(bytes_.data());
    return std::string(begin, strnlen(begin, room_));
}

} // namespace Host
