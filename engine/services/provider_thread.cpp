#include "engine/services/provider_thread.hpp"

namespace engine::services {

ProviderThread::ProviderThread(std::string name)
    : mName(std::move(name)), mThread([this] { run(); }) {}

ProviderThread::~ProviderThread() {
  {
    std::lock_guard lock(mMutex);
    mStop = true;
  }
  mWake.notify_all();
  mThread.join();
}

void ProviderThread::post(Task work) {
  if (!work) return;
  {
    std::lock_guard lock(mMutex);
    mQueue.push_back(std::move(work));
  }
  mWake.notify_one();
}

void ProviderThread::waitIdle() {
  if (onThread()) return;
  std::unique_lock lock(mMutex);
  mIdle.wait(lock, [this] { return mQueue.empty() && !mBusy; });
}

void ProviderThread::run() {
  // What was posted runs in batches, in order; the batch's room is kept, so
  // steady posting allocates nothing.
  std::vector<Task> batch;
  std::unique_lock lock(mMutex);
  for (;;) {
    mWake.wait(lock, [this] { return mStop || !mQueue.empty(); });
    if (mQueue.empty()) return;  // stopping, and everything has run
    batch.swap(mQueue);
    mBusy = true;
    lock.unlock();
    for (Task& work : batch) {
      work();
      work.reset();  // what it captured goes here, off the lock
    }
    batch.clear();
    lock.lock();
    mBusy = false;
    if (mQueue.empty()) mIdle.notify_all();
  }
}

}  // namespace engine::services
