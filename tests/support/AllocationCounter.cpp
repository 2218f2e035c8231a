/*
 * Replaces the global operator new and delete with malloc and free to count allocations, except in
 * address sanitizer builds, where the count stays 0.
 */
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define HUSH_COUNT_ALLOCATIONS 0
#else
#define HUSH_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<std::size_t> allocations{0};
}

namespace hush::engine::testing {
std::size_t AllocationCount() { return allocations.load(std::memory_order_relaxed); }
bool IsCounting() { return HUSH_COUNT_ALLOCATIONS != 0; }
}  // namespace hush::engine::testing

#if HUSH_COUNT_ALLOCATIONS
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, so an empty request takes one
    // byte.
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
// Counted once, inside the single-object form it calls.
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
#endif
