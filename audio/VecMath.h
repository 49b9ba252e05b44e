// The sine and the power of two of the audio path: our own, so that every platform and
// instruction set gives the same bits. Both lie within one unit in the last place of the
// correctly rounded result: sin for |x| < 1.6e6 radians, exp2 for results in the normal range
// (inputs are limited to [-1022, 1023]). No state, no allocation; any thread.
#pragma once

#include "audio/Simd.h"

namespace Audio::Math {

// One value (the baseline kernel; the same bits as the array forms).
double sin(double x) noexcept;
double exp2(double x) noexcept;

// out[i] = sin(in[i]), exp2(in[i]) for i < count through the active kernels; in and out may be
// the same array.
inline void sinArray(const double* in, double* out, int count) noexcept {
    Simd::active().sin(in, out, count);
}
inline void exp2Array(const double* in, double* out, int count) noexcept {
    Simd::active().exp2(in, out, count);
}

}  // namespace Audio::Math
