#include "engine/app/freed_memory.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

namespace {
constexpr int kOwnMappingBytes = 128 * 1024;  // the C library's starting threshold, kept
}

FreedMemory::FreedMemory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
  // One heap for every thread: the scene loader's thread otherwise gets an
  // arena of its own, whose freed pages no later allocation of the main
  // thread reuses. Steady frames allocate nothing, so nothing waits on it.
  mallopt(M_ARENA_MAX, 1);
#endif
}

void FreedMemory::endFrame(Runtime&) {
  if (mFirstFrameDone) return;
  mFirstFrameDone = true;
  handBack();
}

void FreedMemory::handBack() {
  ++mHandedBack;
#if defined(__GLIBC__)
  malloc_trim(0);  // ~1.7 ms after the level's first frame here
#endif
}

}  // namespace engine
