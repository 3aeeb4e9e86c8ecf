// ProviderThread: the thread an ad provider answers on. A network SDK raises
// its load results, ad events and rewards on a thread of its own; the house
// ads and the scripted service (when a test asks) do the same through this,
// so that the game's hand-over to the main thread is really exercised.
//
//   ProviderThread thread("house-ads");
//   thread.post([cb] { cb(ad, std::nullopt); });   // runs on that thread, in order
//   thread.waitIdle();                              // what was posted has run
//
// Threading: post(), waitIdle() and onThread() from any thread. The
// destructor runs what was posted, then joins.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/task.hpp"

namespace engine::services {

class ProviderThread {
 public:
  explicit ProviderThread(std::string name);
  ~ProviderThread();
  ProviderThread(const ProviderThread&) = delete;
  ProviderThread& operator=(const ProviderThread&) = delete;

  void post(Task work);
  // Blocks until everything posted before this call (and what that posted) has run.
  // Called on the thread itself it returns at once.
  void waitIdle();
  bool onThread() const { return std::this_thread::get_id() == mThread.get_id(); }
  const std::string& name() const { return mName; }

 private:
  void run();

  std::string mName;
  std::mutex mMutex;
  std::condition_variable mWake, mIdle;
  std::vector<Task> mQueue;
  bool mBusy = false, mStop = false;
  std::thread mThread;
};

}  // namespace engine::services
