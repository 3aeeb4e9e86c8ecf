// Internal to engine/store. Moves committed writes from a database's WAL
// into the database file on a thread of its own. A checkpoint syncs both
// files to disk (10-25 ms here); SQLite's automatic checkpoint would do that
// inside every thousandth commit, on the main thread, as a frame hitch. The
// owner hands its connection to attach(), which replaces the automatic one.
//
// The log stays bounded: a checkpoint copies only what was committed when it
// began, and the log starts over only once everything is copied, so a writer
// that never pauses would outrun it. Past kHardLimitFrames the thread stands
// aside and the writer's own connection copies what the thread has not yet
// (the last few frames) between two commits, and journal_size_limit gives
// the space back. The writer never waits for the thread's copy: while one
// runs it tries again at its next commit, and only a writer faster than the
// disk, past kWaitLimitFrames, waits for it.
//
// Starting the log over syncs its new header (~4 ms here, tens on a busy
// disk), and SQLite does it in the first write after a complete copy: in
// steady play, where the thread's copies complete between two writes, that
// would be nearly every write. So after a complete copy that no write
// overlapped, the thread starts the log over with a write of its own (the
// schema version, unchanged), and the game's next write only appends.
// Threading: start(), stop() and the commit hook on the owner's thread.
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
  // The writer finishes the copy itself past this many frames (about 3.3 MB),
  // and waits for a copy of the thread's in progress only past the second.
  static constexpr int kHardLimitFrames = 800;
  static constexpr int kWaitLimitFrames = 1200;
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
  enum class Copy { NotRun, Partial, Complete };
  // A PASSIVE checkpoint on `db`, mCopying held: one at a time, since one
  // started while another runs would just give up (NotRun, as on failure).
  Copy checkpoint(sqlite3* db);
  // The thread's copy; the log started over when it is complete.
  void copyAndStartOver();
  void startOver();
  Db mDb;
  sqlite3* mWriter = nullptr;
  std::thread mThread;
  std::mutex mMutex;
  std::mutex mCopying;  // held while a checkpoint or the thread's write runs
  std::condition_variable mWake;
  bool mStop = false;
  std::atomic<int> mFrames{0};  // frames in the log after the last commit
  std::atomic<unsigned> mCommits{0};
  std::atomic<bool> mPending{false};
  std::atomic<bool> mWriterFinishes{false};  // past the hard limit: the thread stands aside
  std::atomic<int> mDone{0}, mFailed{0};
  std::atomic<bool> mWarned{false};
};

}  // namespace engine::store::internal
