// LocalClock: the wall clock of the device, for what must survive a pause or
// a sleep of the game (an app-open ad expires four hours after it loaded).
// Frame time is engine::Clock, not this.
//
// Threading: any thread (the real one only reads the system clock).
#pragma once

#include <chrono>
#include <string>

namespace engine::services {

class LocalClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~LocalClock() = default;
  virtual TimePoint now() const = 0;
};

// "2025-06-07 12:15:30" in the device's time zone (for log lines).
std::string formatLocalTime(LocalClock::TimePoint t);

class SystemLocalClock : public LocalClock {
 public:
  TimePoint now() const override { return std::chrono::system_clock::now(); }
};

// Tests: time moves only when the test moves it.
class ManualLocalClock : public LocalClock {
 public:
  explicit ManualLocalClock(TimePoint start = TimePoint(std::chrono::hours(24 * 365 * 55)))
      : mNow(start) {}
  TimePoint now() const override { return mNow; }
  void set(TimePoint t) { mNow = t; }
  void advance(std::chrono::system_clock::duration d) { mNow += d; }

 private:
  TimePoint mNow;
};

}  // namespace engine::services
