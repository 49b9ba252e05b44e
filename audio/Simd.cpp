/*
 * Picks one table of kernels at run time and hands it out through a shared atomic pointer. The
 * first active() call finds the pointer null, steps down from the widest allowed path to one the
 * processor has, and stores that table; later calls only load it. use() stores into the same
 * pointer, so a path set before the first active() call stands and the environment is not read.
 */
#include "audio/Simd.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Audio::Simd {

extern const Kernels kSse2Kernels;
extern const Kernels kAvx2Kernels;
#if defined(__x86_64__) || defined(__i386__)
extern const Kernels kAvx512Kernels;
#endif

namespace {

std::atomic<const Kernels*> current{nullptr};

// A path needs the processor's instructions and the system's saving of the wider registers;
// the compiler's checks cover both.
bool processorHas(Path path) noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    switch (path) {
    case Path::Sse2:
        return true;
    case Path::Avx2:
        return __builtin_cpu_supports("avx2");
    case Path::Avx512:
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
               __builtin_cpu_supports("avx512vl");
    }
    return false;
#else
    return path == Path::Sse2;
#endif
}

// The widest supported path, or no wider than the one VORNALUX_SIMD names.
const Kernels* chooseAtStart() noexcept {
    Path widest = Path::Avx512;
    if (const char* forced = std::getenv("VORNALUX_SIMD")) {
        // A name that matches no path leaves the limit at Avx512, as if the variable were unset.
        for (const Path path : kPaths) {
            if (std::strcmp(forced, name(path)) == 0) {
                widest = path;
            }
        }
    }
    // Counts down by enumerator value, so Path must stay consecutive and ordered from narrowest to
    // widest. With "avx2" named on an AVX-512 processor, the walk starts at Avx2 and returns its
    // table at once.
    for (Path path = widest; path != Path::Sse2;
         path = static_cast<Path>(static_cast<int>(path) - 1)) {
        if (processorHas(path)) {
            return &of(path);
        }
    }
    return &kSse2Kernels;
}

}  // namespace

const Kernels& active() noexcept {
    const Kernels* k = current.load(std::memory_order_acquire);
    if (k == nullptr) {
        k = chooseAtStart();
        current.store(k, std::memory_order_release);
    }
    return *k;
}

bool supported(Path path) noexcept { return processorHas(path); }

const Kernels& of(Path path) noexcept {
    if (!supported(path)) {
        return kSse2Kernels;
    }
    switch (path) {
    case Path::Avx2:
        return kAvx2Kernels;
#if defined(__x86_64__) || defined(__i386__)
    case Path::Avx512:
        return kAvx512Kernels;
#endif
    default:
        return kSse2Kernels;
    }
}

bool use(Path path) noexcept {
    if (!supported(path)) {
        return false;
    }
    current.store(&of(path), std::memory_order_release);
    return true;
}

// chooseAtStart compares the environment variable with these strings, so changing one changes the
// value it accepts.
const char* name(Path path) noexcept {
    switch (path) {
    case Path::Avx2:
        return "avx2";
    case Path::Avx512:
        return "avx512";
    default:
        return "sse2";
    }
}

}  // namespace Audio::Simd
