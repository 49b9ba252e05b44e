// A buffer for one call of a plug-in, with a canary region after the room the call may use, so
// that a plug-in that writes past the room is seen instead of silently corrupting the host.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Host {

class GuardedBuffer {
public:
    static constexpr std::size_t kGuardBytes = 4096;  // canary bytes after the room
    static constexpr unsigned char kCanary = 0xA5;

    // The room is zeroed, the guard filled with the canary.
    explicit GuardedBuffer(std::size_t room);

    // Zeroes the room and refills the guard, for the next call.
    void reset();
    void* data() { return bytes.data(); }
    char* chars() { return reinterpret_cast<char*>(bytes.data()); }
    std::size_t room() const { return roomBytes; }

    // Bytes past the room that the call changed: 0 when the guard is intact, else the distance
    // from the end of the room to the last changed byte, inclusive.
    std::size_t overrun() const;
    // True when the room holds a terminating zero.
    bool terminated() const;
    // The text in the room, up to its terminator (or the whole room).
    std::string text() const;

private:
    std::size_t roomBytes;
    std::vector<unsigned char> bytes;
};

}  // namespace Host
