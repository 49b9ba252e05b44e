// Builds Standard MIDI File images byte by byte for the reader's tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace HostTest {

using Bytes = std::vector<std::uint8_t>;

inline void appendBigEndian(Bytes& out, std::uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

inline Bytes header(int format, int tracks, int division) {
    Bytes out = {'M', 'T', 'h', 'd'};
    appendBigEndian(out, 6, 4);
    appendBigEndian(out, static_cast<std::uint32_t>(format), 2);
    appendBigEndian(out, static_cast<std::uint32_t>(tracks), 2);
    appendBigEndian(out, static_cast<std::uint32_t>(division), 2);
    return out;
}

// A chunk of the given type around raw event bytes (no end-of-track added).
inline Bytes chunk(const char (&type)[5], const Bytes& body) {
    Bytes out(type, type + 4);
    appendBigEndian(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes track(const Bytes& body) { return chunk("MTrk", body); }

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Delta 0 "set tempo" meta event.
inline Bytes tempoEvent(std::uint32_t microsPerQuarter) {
    Bytes out = {0x00, 0xFF, 0x51, 0x03};
    appendBigEndian(out, microsPerQuarter, 3);
    return out;
}

inline const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

}  // namespace HostTest
