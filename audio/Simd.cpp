#include "audio/Simd.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Audio::Simd {

extern const Kernels kSse2Kernels;
extern const Kernels kAvx2Kernels;

namespace {

std::atomic<const Kernels*> current{nullptr};

// AVX2 needs the processor's instructions and the system's saving of the 256-bit registers;
// the compiler's check covers both.
bool processorHasAvx2() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

const Kernels* chooseAtStart() noexcept {
    const char* forced = std::getenv("VORNALUX_SIMD");
    if (forced != nullptr && std::strcmp(forced, "sse2") == 0) {
        return &kSse2Kernels;
    }
    return processorHasAvx2() ? &kAvx2Kernels : &kSse2Kernels;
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

bool supported(Path path) noexcept {
    return path == Path::Sse2 || (path == Path::Avx2 && processorHasAvx2());
}

const Kernels& of(Path path) noexcept {
    return (path == Path::Avx2 && supported(path)) ? kAvx2Kernels : kSse2Kernels;
}

bool use(Path path) noexcept {
    if (!supported(path)) {
        return false;
    }
    current.store(&of(path), std::memory_order_release);
    return true;
}

const char* name(Path path) noexcept { return path == Path::Avx2 ? "avx2" : "sse2"; }

}  // namespace Audio::Simd
