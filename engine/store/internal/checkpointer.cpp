#include "engine/store/internal/checkpointer.hpp"

#include <chrono>

namespace engine::store::internal {

bool Checkpointer::start(const std::string& path) {
  if (mDb.open(path, SQLITE_OPEN_READWRITE) != SQLITE_OK) return false;
  mThread = std::thread([this] { run(); });
  return true;
}

void Checkpointer::stop() {
  if (!mThread.joinable()) return;
  {
    std::lock_guard lock(mMutex);
    mStop = true;
  }
  mWake.notify_one();
  mThread.join();
  mDb.close();
}

void Checkpointer::run() {
  std::unique_lock lock(mMutex);
  for (;;) {
    mWake.wait_for(lock, std::chrono::milliseconds(kIdleMilliseconds), [this] {
      return mStop || mPending.load(std::memory_order_relaxed) >= kWritesPerCheckpoint;
    });
    if (mPending.exchange(0) > 0) {
      lock.unlock();
      // PASSIVE: never waits for the writer, never makes it wait; what it
      // cannot copy now it copies next time.
      sqlite3_wal_checkpoint_v2(mDb.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      mDone.fetch_add(1);
      lock.lock();
    }
    if (mStop) return;
  }
}

}  // namespace engine::store::internal
