/*
 * Replaces the global operator new and delete so that allocations made through them, from
 * whichever thread, add to one counter that count() reads. Frees leave it alone, so the difference
 * between two reads is the number of requests in between, not the memory still held.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#ifdef _WIN32
#include <malloc.h>
#endif

namespace {

std::atomic<std::size_t> allocations{0};

// Kept out of line so that the compiler cannot pair an inlined malloc with its free.
[[gnu::noinline]] void* allocate(std::size_t size, std::size_t alignment) {
    // Counted before the attempt, so a request that ends in bad_alloc counts too.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be thrown below as a failure.
    if (size == 0) size = 1;
#ifdef _WIN32
    // No aligned_alloc here: every aligned request takes _aligned_malloc, which its deletes
    // release with _aligned_free.
    void* p = alignment == 0 ? std::malloc(size) : _aligned_malloc(size, alignment);
#else
    // aligned_alloc gets a size rounded up to a multiple of the alignment: 100 bytes at 64 become
    // 128.
    void* p = alignment <= alignof(std::max_align_t)
                  ? std::malloc(size)
                  : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
#endif
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void releaseAligned(void* p) noexcept {
#ifdef _WIN32
    _aligned_free(p);
#else
    std::free(p);
#endif
}

}  // namespace

std::size_t AllocationCounter::count() noexcept { return allocations.load(); }

// Alignment 0 marks the plain forms and leads to malloc on every platform, matching the std::free
// in their deletes.
void* operator new(std::size_t size) { return allocate(size, 0); }
void* operator new[](std::size_t size) { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) {
    return allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return allocate(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { releaseAligned(p); }
