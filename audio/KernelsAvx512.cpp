// The AVX-512 kernels: eight lanes per vector, eight voices side by side in the oscillator mix
// and four voices' left and right in a filter (fewer voices run on fewer lanes); one
// oscillator's samples are read four at a time. This file alone is compiled with -mavx512f
// -mavx512vl (never -mfma); its functions run only when the processor supports both. The entry
// points of 32-bit builds realign the stack for the compiler's 64-byte spills.
#if defined(__x86_64__) || defined(__i386__)
#if defined(__i386__)
#define VORNALUX_KERNEL_ENTRY __attribute__((force_align_arg_pointer))
#endif
#include "audio/KernelTable.h"

namespace Audio::Simd {
extern const Kernels kAvx512Kernels;
const Kernels kAvx512Kernels = KernelTable::Set<8, 4, 8, 8, 16>::table(Path::Avx512);
}  // namespace Audio::Simd
#endif
