// Analytics: the game's design events ("Level Cleared 6", "Reward Ad Gems").
// The game calls initialize() once at start-up and designEvent(name) when
// something worth counting happens. Neither ever waits for a disk or a
// network: OutboxAnalytics hands each event to a worker thread, which
// appends it to the local outbox (engine/store/event_outbox.hpp) with its UTC
// time, the run's session id and the build version. The queue is written
// out when the service ends (at exit), so a normal quit loses nothing.
//
// Event names are text of 1 to 256 bytes without control characters; others
// are refused with one log line. Events sent before initialize() (the menu's
// first-run gift comes before it) wait for it, up to kMaxEarlyEvents of them,
// with the time they were sent.
//
// Implementations: OutboxAnalytics (the real one), NullAnalytics (drops
// everything), RecordingAnalytics (tests read what was sent).
// Threading: initialize() and designEvent() on the main thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine::store {
class EventOutbox;
}

namespace engine::services {

inline constexpr size_t kMaxEventNameLength = 256;

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void initialize() = 0;
  virtual void designEvent(std::string_view name) = 0;
};

// "2025-06-07T10:15:30.123Z".
std::string formatUtc(std::chrono::system_clock::time_point t);
// A new random session id: 32 hex digits.
std::string newSessionId();

class OutboxAnalytics : public Analytics {
 public:
  // Writes to the outbox of `dataDir`, keeping at most `limit` events.
  OutboxAnalytics(std::string dataDir, int64_t limit, std::string build);
  ~OutboxAnalytics() override;  // writes out what is queued

  void initialize() override;
  void designEvent(std::string_view name) override;

  // Engine side: blocks until everything sent so far is in the outbox (tests, export).
  void flush();
  const std::string& sessionId() const { return mSession; }
  // Events that could not be written (no outbox); said in the log as well.
  int64_t dropped() const;

 private:
  struct Pending {
    std::chrono::system_clock::time_point time;
    std::string name;
  };
  void run();

  const std::string mDataDir, mBuild, mSession;
  const int64_t mLimit;
  static constexpr size_t kMaxEarlyEvents = 256;
  bool mInitialized = false;
  size_t mWarnedNames = 0;

  std::thread mWorker;
  mutable std::mutex mMutex;
  std::condition_variable mWake, mIdle;
  std::vector<Pending> mQueue;
  bool mStop = false;
  bool mWriting = false;
  int64_t mDropped = 0;
};

class NullAnalytics : public Analytics {
 public:
  void initialize() override {}
  void designEvent(std::string_view) override {}
};

class RecordingAnalytics : public Analytics {
 public:
  void initialize() override { ++mInitializeCalls; }
  void designEvent(std::string_view name) override { mEvents.emplace_back(name); }
  int initializeCalls() const { return mInitializeCalls; }
  const std::vector<std::string>& events() const { return mEvents; }

 private:
  int mInitializeCalls = 0;
  std::vector<std::string> mEvents;
};

}  // namespace engine::services
