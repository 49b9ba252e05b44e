// The AVX-512 kernels of 64-bit builds: eight lanes per vector, eight voices side by side in the
// oscillator mix and four voices' left and right in a filter (fewer voices run on fewer lanes);
// one oscillator's samples are read four at a time. This file alone is compiled with -mavx512f
// -mavx512vl (never -mfma); its functions run only when the processor supports both.
#if defined(__x86_64__)
#include "audio/KernelTable.h"

namespace Audio::Simd {
extern const Kernels kAvx512Kernels;
const Kernels kAvx512Kernels = KernelTable::Set<8, 4, 8, 8>::table(Path::Avx512);
}  // namespace Audio::Simd
#endif
