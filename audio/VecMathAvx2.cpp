// The AVX2 kernels: four lanes per vector. This file alone is compiled with -mavx2 (never
// -mfma); its functions run only when the processor supports AVX2. The entry points realign
// the stack, which 32-bit Windows keeps at 4 bytes only, for the compiler's 32-byte spills.
#include "audio/Simd.h"
#include "audio/VecMathKernels.h"

#if defined(__i386__)
#define VORNALUX_AVX_ENTRY __attribute__((force_align_arg_pointer))
#else
#define VORNALUX_AVX_ENTRY
#endif

namespace Audio {

namespace {

using V4 = VecMath::Types<4>::Double;

VORNALUX_AVX_ENTRY void sinAvx2(const double* in, double* out, int count) noexcept {
    VecMath::mapArray<4>(in, out, count, [](V4 v) noexcept { return VecMath::sin<4>(v); });
}

VORNALUX_AVX_ENTRY void exp2Avx2(const double* in, double* out, int count) noexcept {
    VecMath::mapArray<4>(in, out, count, [](V4 v) noexcept { return VecMath::exp2<4>(v); });
}

}  // namespace

namespace Simd {
extern const Kernels kAvx2Kernels;
const Kernels kAvx2Kernels = {Path::Avx2, &sinAvx2, &exp2Avx2};
}  // namespace Simd

}  // namespace Audio
