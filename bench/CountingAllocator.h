#pragma once

// Counts every heap allocation of a benchmark program, for the benchmarks that must show none: include this in
// the program's one source file (it replaces the global operator new and delete).
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace hush::bench {
inline std::atomic<std::size_t> allocationCount{0};

// Allocations made by the program since it started.
inline std::size_t Allocations() { return allocationCount.load(std::memory_order_relaxed); }
}  // namespace hush::bench

// Out of line, so that the compiler never sees a free() of what it took for an operator new.
[[gnu::noinline]] void* operator new(std::size_t size) {
    hush::bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete[](void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
