// Bit-for-bit comparison of double arrays, the answer memcmp gives, worked out inline: the audio
// thread compares stretches of every block, and some C runtimes (mingw's msvcrt, wine's) compare
// a byte at a time. Audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Audio {

namespace SameBitsDetail {

constexpr std::size_t kChunk = 8;  // values compared before looking at the answer

inline std::uint64_t bitsAt(const double* a, std::size_t i) noexcept {
    std::uint64_t bits;
    std::memcpy(&bits, a + i, sizeof bits);
    return bits;
}

}  // namespace SameBitsDetail

// True when a[0..count-1] and b[0..count-1] hold the same bits. Stops at the first chunk that
// differs, so that arrays that differ early cost little.
inline bool sameBits(const double* a, const double* b, std::size_t count) noexcept {
    using SameBitsDetail::bitsAt;
    using SameBitsDetail::kChunk;
    std::size_t i = 0;
    for (; i + kChunk <= count; i += kChunk) {
        std::uint64_t differ = 0;
        for (std::size_t j = 0; j < kChunk; ++j) differ |= bitsAt(a, i + j) ^ bitsAt(b, i + j);
        if (differ != 0) return false;
    }
    std::uint64_t differ = 0;
    for (; i < count; ++i) differ |= bitsAt(a, i) ^ bitsAt(b, i);
    return differ == 0;
}

}  // namespace Audio
