// What the voice mix-out kernel works on: one voice's filtered sums, its volume envelope and
// static pan gains, and the outputs they are added into; and the run-away limit it checks.
#pragma once

#include <cstdint>
#include <cstring>

namespace Audio {

// A filtered voice whose magnitude reaches 2^100 has run away (a per-sample modulated resonant
// filter can pump energy); the test adds an offset to the exponent bits so that any exponent at
// or above the limit, including infinity and NaN, sets the top bit. It vectorises as integer ops.
constexpr std::uint64_t kExponentMask = 0x7ff0000000000000ULL;
constexpr std::uint64_t kLimitExponent = static_cast<std::uint64_t>(1023 + 100) << 52;
constexpr std::uint64_t kLimitOffset = 0x8000000000000000ULL - kLimitExponent;

// The top bit is set when x has reached the limit. Any thread.
inline std::uint64_t limitFlag(double x) noexcept {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & kExponentMask) + kLimitOffset;
}

// out[j] += (sum[j] vol[j]) gain for both channels and j < count, once no sum[j] has reached
// the limit; the kernel returns false, adding nothing, when one has. vol[j] is volume[j], or
// volumeLevel throughout when volume is null (an envelope held over the block). Audio thread.
struct VoiceMix {
    const double* left;
    const double* right;
    const double* volume;
    double volumeLevel;
    double gainLeft;
    double gainRight;
    double* outLeft;
    double* outRight;
    int count;
};
using VoiceMixKernel = bool (*)(const VoiceMix& mix) noexcept;

}  // namespace Audio
