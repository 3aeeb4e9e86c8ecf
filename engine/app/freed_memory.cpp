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
