// Internal to engine/store. Moves committed writes from a database's WAL
// into the database file on a thread of its own. A checkpoint syncs both
// files to disk (10-25 ms here); SQLite's automatic checkpoint would do that
// inside every thousandth commit, on the main thread, as a frame hitch. The
// owner turns the automatic one off and calls noteWrite() after each commit.
// Threading: noteWrite() from the owner's thread; the rest is internal.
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
  // Checkpoint after this many commits, or this long after the last one.
  static constexpr int kWritesPerCheckpoint = 200;
  static constexpr int kIdleMilliseconds = 1000;

  // Opens its own connection to `path`; false when it cannot (the owner then
  // keeps SQLite's automatic checkpoint).
  bool start(const std::string& path);
  // Stops the thread (a last checkpoint of what is pending first).
  void stop();
  ~Checkpointer() { stop(); }

  void noteWrite() {
    if (mPending.fetch_add(1, std::memory_order_relaxed) + 1 == kWritesPerCheckpoint)
      mWake.notify_one();
  }
  int checkpointsDone() const { return mDone.load(); }

 private:
  void run();
  Db mDb;
  std::thread mThread;
  std::mutex mMutex;
  std::condition_variable mWake;
  bool mStop = false;
  std::atomic<int> mPending{0};
  std::atomic<int> mDone{0};
};

}  // namespace engine::store::internal
