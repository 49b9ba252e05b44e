// One voice's left and right sample side by side in one SSE2 register. The operations are the
// element-wise IEEE double operations, so a recursion written on pairs gives exactly the results
// of the same recursion written once per channel.
#pragma once

namespace Audio {

using StereoPair = double __attribute__((vector_size(16)));

constexpr StereoPair splat(double value) noexcept { return StereoPair{value, value}; }

}  // namespace Audio
