// Internal to engine/store. Moves committed writes from a database's WAL
// into the database file on a thread of its own. A checkpoint syncs both
// files to disk (10-25 ms here); SQLite's automatic checkpoint would do that
// inside every thousandth commit, on the main thread, as a frame hitch. The
// owner hands its connection to attach(), which replaces the automatic one.
//
// The log stays bounded: a checkpoint copies only what was committed when it
// began, and the log starts over only once everything is copied, so a writer
// that never pauses would outrun it. Past kHardLimitFrames the writer's own
// connection copies the rest between two commits (one hitch per ~4 MB of
// writes, only in such a burst, after waiting for a copy of the thread's in
// progress), and journal_size_limit gives the space back.
// Threading: attach() and the commit hook on the owner's thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "engine/store/internal/sqlite_db.hpp"

namespace engine::store::internal {

class Checkpointer {
 public:
  // Checkpoint once the log holds this many frames, or this long after the last commit.
  static constexpr int kFramesPerCheckpoint = 200;
  static constexpr int kIdleMilliseconds = 1000;
  // The writer finishes the copy itself past this many frames (about 4 MB).
  static constexpr int kHardLimitFrames = 1000;
  // The log file is cut back to this after it starts over.
  static constexpr int64_t kLogSizeLimitBytes = 1 << 20;

  // Opens its own connection to `path`, takes over checkpointing from the
  // automatic one on `writer`, and copies any log a killed run left at once.
  // False when it cannot (the owner then keeps SQLite's automatic checkpoint).
  bool start(const std::string& path, Db& writer);
  // Stops the thread (a last checkpoint of what is pending first).
  void stop();
  ~Checkpointer() { stop(); }

  int checkpointsDone() const { return mDone.load(); }
  int checkpointsFailed() const { return mFailed.load(); }

 private:
  static int onCommit(void* self, sqlite3* db, const char* name, int frames);
  void run();
  bool checkpoint(sqlite3* db);
  Db mDb;
  sqlite3* mWriter = nullptr;
  std::thread mThread;
  std::mutex mMutex;
  std::mutex mCopying;  // held while a checkpoint runs
  std::condition_variable mWake;
  bool mStop = false;
  std::atomic<int> mFrames{0};  // frames in the log after the last commit
  std::atomic<bool> mPending{false};
  std::atomic<int> mDone{0}, mFailed{0};
  std::atomic<bool> mWarned{false};
};

}  // namespace engine::store::internal
