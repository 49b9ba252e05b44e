// The baseline (SSE2) kernels: two lanes per vector, one voice's left and right in a filter.
#include "audio/KernelTable.h"
#include "audio/VecMath.h"

namespace Audio {

namespace Simd {
extern const Kernels kSse2Kernels;
const Kernels kSse2Kernels = KernelTable::Set<2, 2, 2, 2, 8>::table(Path::Sse2);
}  // namespace Simd

using V2 = VecMath::Types<2>::Double;

double Math::sin(double x) noexcept { return VecMath::sin<2>(V2{x, x})[0]; }

double Math::exp2(double x) noexcept { return VecMath::exp2<2>(V2{x, x})[0]; }

}  // namespace Audio
