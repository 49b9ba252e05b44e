// The AVX2 kernels: four lanes per vector, two voices' left and right in a filter (one voice
// runs on two lanes). This file alone is compiled with -mavx2 (never -mfma); its functions run
// only when the processor supports AVX2. The entry points realign the stack, which 32-bit
// Windows keeps at 4 bytes only, for the compiler's 32-byte spills.
#if defined(__i386__)
#define VORNALUX_KERNEL_ENTRY __attribute__((force_align_arg_pointer))
#endif
#include "audio/KernelTable.h"

namespace Audio::Simd {
extern const Kernels kAvx2Kernels;
const Kernels kAvx2Kernels = KernelTable::Set<4, 4, 4, 4, 8>::table(Path::Avx2);
}  // namespace Audio::Simd
