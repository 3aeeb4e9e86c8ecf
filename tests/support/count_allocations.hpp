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

inline void* countedAllocOrNull(std::size_t size) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}

inline void* countedAlloc(std::size_t size) {
  if (void* p = countedAllocOrNull(size)) return p;
  throw std::bad_alloc();
}

}  // namespace benchsupport

void* operator new(std::size_t size) { return benchsupport::countedAlloc(size); }
void* operator new[](std::size_t size) { return benchsupport::countedAlloc(size); }
// The library's temporary buffers (stable_sort) take the nothrow form and give
// it back with the plain delete: both must come from the same malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return benchsupport::countedAllocOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return benchsupport::countedAllocOrNull(size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
