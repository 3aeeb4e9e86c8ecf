/*
 * Hands tasks between threads through two vectors: one filled under the lock, the other run
 * without it.
 */
#include "engine/services/main_thread.hpp"

namespace engine::services {

std::shared_ptr<MainThreadExecutor> MainThreadExecutor::install(Runtime& rt) {
  auto exec = std::make_shared<MainThreadExecutor>();
  rt.addModule(exec);
  rt.services().provide<MainThreadExecutor>(exec);
  return exec;
}

void MainThreadExecutor::post(Task work) {
  if (!work) return;
  std::lock_guard lock(mMutex);
  mQueue.push_back(std::move(work));
}

size_t MainThreadExecutor::runPending() {
  {
    std::lock_guard lock(mMutex);
    // Running off the lock lets a task call post(); that work lands in mQueue and waits for the
    // next call.
    mRunning.swap(mQueue);
  }
  for (Task& work : mRunning) work();
  const size_t ran = mRunning.size();
  mRunning.clear();
  return ran;
}

size_t MainThreadExecutor::pending() const {
  std::lock_guard lock(mMutex);
  return mQueue.size();
}

}  // namespace engine::services
