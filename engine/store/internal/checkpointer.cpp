#include "engine/store/internal/checkpointer.hpp"

#include <chrono>

#include <fmt/format.h>

#include "engine/core/log.hpp"

namespace engine::store::internal {

bool Checkpointer::start(const std::string& path, Db& writer) {
  if (mDb.open(path, SQLITE_OPEN_READWRITE) != SQLITE_OK) return false;
  // A connection learns the file is in WAL mode only by reading it; until
  // then a checkpoint "succeeds" with nothing done.
  std::vector<std::string> mode;
  if (mDb.queryText("PRAGMA journal_mode", mode) != SQLITE_OK || mode.empty() || mode[0] != "wal") {
    mDb.close();
    return false;
  }
  sqlite3_busy_timeout(mDb.get(), 50);
  mWriter = writer.get();
  writer.exec(fmt::format("PRAGMA journal_size_limit={}", kLogSizeLimitBytes).c_str());
  // Replaces the automatic checkpoint (one commit hook per connection).
  sqlite3_wal_hook(mWriter, &Checkpointer::onCommit, this);
  mPending = true;  // what a killed run left in the log goes first
  mThread = std::thread([this] { run(); });
  return true;
}

void Checkpointer::stop() {
  if (!mThread.joinable()) return;
  sqlite3_wal_hook(mWriter, nullptr, nullptr);
  {
    std::lock_guard lock(mMutex);
    mStop = true;
  }
  mWake.notify_one();
  mThread.join();
  mDb.close();
  mWriter = nullptr;
}

int Checkpointer::onCommit(void* self, sqlite3* db, const char*, int frames) {
  auto* c = static_cast<Checkpointer*>(self);
  c->mFrames.store(frames, std::memory_order_relaxed);
  c->mPending.store(true, std::memory_order_relaxed);
  if (frames >= kHardLimitFrames) {
    // Between two commits of this connection nothing is added meanwhile, so
    // this finishes the copy and the next commit starts the log over.
    c->checkpoint(db);
  } else if (frames >= kFramesPerCheckpoint) {
    c->mWake.notify_one();
  }
  return SQLITE_OK;
}

bool Checkpointer::checkpoint(sqlite3* db) {
  // One at a time: the writer past the hard limit waits for the thread's
  // copy to end, then copies the rest itself (a PASSIVE one would just
  // give up while the other runs, and the log would keep growing).
  std::lock_guard copying(mCopying);
  int logFrames = -1, copied = -1;
  // PASSIVE: never waits for the writer, never makes it wait; what it cannot
  // copy now it copies next time.
  int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
  if ((rc == SQLITE_OK && logFrames >= 0) || (rc & 0xff) == SQLITE_BUSY) {
    if (rc == SQLITE_OK) mDone.fetch_add(1);
    return rc == SQLITE_OK;
  }
  mFailed.fetch_add(1);
  if (!mWarned.exchange(true))
    warnf("Settings store: a checkpoint failed ({}); the log grows until the next start",
          rc == SQLITE_OK ? "the connection is not in WAL mode" : sqlite3_errstr(rc));
  return false;
}

void Checkpointer::run() {
  if (mPending.exchange(false)) checkpoint(mDb.get());
  std::unique_lock lock(mMutex);
  for (;;) {
    mWake.wait_for(lock, std::chrono::milliseconds(kIdleMilliseconds), [this] {
      return mStop || mFrames.load(std::memory_order_relaxed) >= kFramesPerCheckpoint;
    });
    if (mPending.exchange(false)) {
      lock.unlock();
      checkpoint(mDb.get());
      mFrames.store(0, std::memory_order_relaxed);
      lock.lock();
    }
    if (mStop) return;
  }
}

}  // namespace engine::store::internal
