// Counts the program's heap allocations: the global operator new replaced
// by one that counts and calls malloc. Include it in one source file of a
// program of its own (a benchmark, or a test program: it defines the
// operators), then read allocations() before and after the work to count.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace benchsupport {

inline std::atomic<uint64_t> gAllocations{0};

// Allocations so far in this process.
inline uint64_t allocations() { return gAllocations.load(std::memory_order_relaxed); }

inline void* countedAlloc(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace benchsupport

void* operator new(std::size_t size) { return benchsupport::countedAlloc(size); }
void* operator new[](std::size_t size) { return benchsupport::countedAlloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
