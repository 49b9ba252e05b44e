// The baseline (SSE2) kernels: two lanes per vector.
#include "audio/VecMath.h"
#include "audio/VecMathKernels.h"

namespace Audio {

namespace {

using V2 = VecMath::Types<2>::Double;

void sinSse2(const double* in, double* out, int count) noexcept {
    VecMath::mapArray<2>(in, out, count, [](V2 v) noexcept { return VecMath::sin<2>(v); });
}

void exp2Sse2(const double* in, double* out, int count) noexcept {
    VecMath::mapArray<2>(in, out, count, [](V2 v) noexcept { return VecMath::exp2<2>(v); });
}

}  // namespace

namespace Simd {
// A const at namespace scope has internal linkage by default; this extern declaration makes the
// table visible to other translation units.
extern const Kernels kSse2Kernels;
const Kernels kSse2Kernels = {Path::Sse2, &sinSse2, &exp2Sse2};
}  // namespace Simd

double Math::sin(double x) noexcept {
    // Both lanes compute x and lane 0 is returned, through the same template as sinSse2.
    return VecMath::sin<2>(V2{x, x})[0];
}

double Math::exp2(double x) noexcept {
    return VecMath::exp2<2>(V2{x, x})[0];
}

}  // namespace Audio
