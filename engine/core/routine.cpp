#include "engine/core/routine.hpp"

#include <array>
#include <mutex>
#include <new>

namespace engine::detail {

namespace {

// Sizes in steps of 64 bytes up to 4 KB; a bigger frame goes to the heap.
constexpr std::size_t kStep = 64, kClasses = 64;

struct FreeBlock {
  FreeBlock* next;
};

// Kept for the whole run (a routine may end while statics are destroyed),
// shared by threads (a routine may be made on any).
class FramePool {
 public:
  void* take(std::size_t cls) {
    {
      std::lock_guard lock(mMutex);
      if (FreeBlock* block = mFree[cls]) {
        mFree[cls] = block->next;
        return block;
      }
    }
    return ::operator new((cls + 1) * kStep);
  }
  void give(void* frame, std::size_t cls) noexcept {
    std::lock_guard lock(mMutex);
    mFree[cls] = new (frame) FreeBlock{mFree[cls]};
  }

 private:
  std::mutex mMutex;
  std::array<FreeBlock*, kClasses> mFree{};
};

FramePool& pool() {
  static auto* p = new FramePool;
  return *p;
}

std::size_t sizeClass(std::size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }

}  // namespace

void* allocateRoutineFrame(std::size_t size) {
  const std::size_t cls = sizeClass(size);
  return cls < kClasses ? pool().take(cls) : ::operator new(size);
}

void freeRoutineFrame(void* frame, std::size_t size) noexcept {
  const std::size_t cls = sizeClass(size);
  if (cls < kClasses)
    pool().give(frame, cls);
  else
    ::operator delete(frame);
}

}  // namespace engine::detail
