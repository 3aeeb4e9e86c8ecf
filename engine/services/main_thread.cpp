#include "engine/services/main_thread.hpp"

namespace engine::services {

std::shared_ptr<MainThreadExecutor> MainThreadExecutor::install(Runtime& rt) {
  auto exec = std::make_shared<MainThreadExecutor>();
  rt.addModule(exec);
  rt.services().provide<MainThreadExecutor>(exec);
  return exec;
}

void MainThreadExecutor::post(std::function<void()> work) {
  if (!work) return;
  std::lock_guard lock(mMutex);
  mQueue.push_back(std::move(work));
}

size_t MainThreadExecutor::runPending() {
  std::vector<std::function<void()>> now;
  {
    std::lock_guard lock(mMutex);
    now.swap(mQueue);
  }
  for (auto& work : now) work();
  return now.size();
}

size_t MainThreadExecutor::pending() const {
  std::lock_guard lock(mMutex);
  return mQueue.size();
}

}  // namespace engine::services
