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
  // Its one write (starting the log over) needs no sync of its own.
  mDb.exec("PRAGMA synchronous=NORMAL");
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
  c->mCommits.fetch_add(1);
  c->mPending.store(true, std::memory_order_relaxed);
  if (frames >= kHardLimitFrames) {
    // Between two commits of this connection nothing is added meanwhile, so
    // this finishes the copy and the next commit starts the log over.
    c->mWriterFinishes.store(true);
    std::unique_lock copying(c->mCopying, std::defer_lock);
    if (frames >= kWaitLimitFrames)
      copying.lock();
    else if (!copying.try_lock())
      return SQLITE_OK;  // the thread's copy ends soon: the next commit tries again
    if (c->checkpoint(db) != Copy::NotRun) c->mWriterFinishes.store(false);
  } else if (frames >= kFramesPerCheckpoint) {
    c->mWake.notify_one();
  }
  return SQLITE_OK;
}

Checkpointer::Copy Checkpointer::checkpoint(sqlite3* db) {
  int logFrames = -1, copied = -1;
  // PASSIVE: never waits for the writer, never makes it wait; what it cannot
  // copy now it copies next time.
  int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
  if (rc == SQLITE_OK && logFrames >= 0) {
    mDone.fetch_add(1);
    return copied == logFrames ? Copy::Complete : Copy::Partial;
  }
  if ((rc & 0xff) == SQLITE_BUSY) return Copy::NotRun;
  mFailed.fetch_add(1);
  if (!mWarned.exchange(true))
    warnf("Settings store: a checkpoint failed ({}); the log grows until the next start",
          rc == SQLITE_OK ? "the connection is not in WAL mode" : sqlite3_errstr(rc));
  return Copy::NotRun;
}

void Checkpointer::copyAndStartOver() {
  std::lock_guard copying(mCopying);
  const unsigned commits = mCommits.load();
  if (checkpoint(mDb.get()) == Copy::Complete && mCommits.load() == commits) startOver();
}

void Checkpointer::startOver() {
  // Any write that follows a complete copy starts the log over; rewriting
  // the schema version changes nothing the store reads. A writer holding
  // the lock meanwhile has appended: then this only appends one frame.
  // Failing, it leaves the start to the writer's next commit, as before.
  if (mDb.exec("BEGIN IMMEDIATE") != SQLITE_OK) return;
  const int64_t version = mDb.queryInt("PRAGMA user_version", -1);
  if (version < 0 ||
      mDb.exec(fmt::format("PRAGMA user_version = {}", version).c_str()) != SQLITE_OK ||
      mDb.exec("COMMIT") != SQLITE_OK)
    mDb.exec("ROLLBACK");
}

void Checkpointer::run() {
  if (mPending.exchange(false)) copyAndStartOver();
  std::unique_lock lock(mMutex);
  for (;;) {
    // Past the hard limit the writer copies the rest: a copy of the thread's
    // would only keep it from doing so. Once the writer has been idle a
    // while, the thread copies whatever is pending.
    mWake.wait_for(lock, std::chrono::milliseconds(kIdleMilliseconds), [this] {
      return mStop || (mFrames.load(std::memory_order_relaxed) >= kFramesPerCheckpoint &&
                       !mWriterFinishes.load());
    });
    if (mPending.exchange(false)) {
      lock.unlock();
      copyAndStartOver();
      mFrames.store(0, std::memory_order_relaxed);
      lock.lock();
    }
    if (mStop) return;
  }
}

}  // namespace engine::store::internal
