// MainThreadExecutor: brings work from other threads (an ad network's
// callbacks, a finished download) onto the main thread, between frames. Work
// posted from any thread runs at the start of the next frame (step 1, before
// platform input), in the order it was posted. Work posted while the queue
// runs waits for the frame after: "at the next frame" always means that.
//
//   auto exec = MainThreadExecutor::install(rt);  // a runtime module + a service
//   exec->post([this] { ... });                    // from any thread
//
// Threading: post() from any thread; runPending() on the main thread only.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/task.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine::services {

class MainThreadExecutor : public RuntimeModule {
 public:
  // Adds an executor to the runtime's frame and provides it as a service.
  static std::shared_ptr<MainThreadExecutor> install(Runtime& rt);

  void post(Task work);
  // Runs what was posted before this call; returns how many ran.
  size_t runPending();
  size_t pending() const;

  int order() const override { return -1000; }
  void input(Runtime&) override { runPending(); }

 private:
  mutable std::mutex mMutex;
  std::vector<Task> mQueue;
  std::vector<Task> mRunning;  // main thread only; kept, so a steady queue allocates nothing
};

}  // namespace engine::services
