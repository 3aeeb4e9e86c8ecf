// The two schedulers of the runtime: routines (coroutines waiting on time,
// frames or other routines) and scheduled calls of a method by name. Both run
// in step 4 of the frame, routines first. Entries belong to a behaviour; they
// are dropped when it is destroyed (and, for routines, deactivated).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class Behaviour;
class Clock;
struct MethodInfo;

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock) : mClock(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Takes the routine and runs it at once up to its first wait.
  RoutineId start(Behaviour& owner, Routine routine, std::string name = {});
  void stop(RoutineId id);
  void stop(const Behaviour& owner, std::string_view name);
  void stopAll(const Behaviour& owner);
  void stopAll();
  bool isRunning(RoutineId id) const;
  size_t count() const;

  // Step 4 of the frame: resumes every routine whose wait is over.
  void step();

 private:
  struct Entry {
    RoutineId id;
    ObjectHandle owner;
    Routine::Handle handle;
    std::string name;
    WaitKind wait = WaitKind::None;
    double dueTime = 0;  // Seconds (scaled) or RealSeconds (real)
    uint64_t dueFrame = 0;
    RoutineId waitingOn;  // Child / Routine
    bool stopped = false;
    bool running = false;
  };
  // Runs one entry until it waits again or ends; starts any child it awaits.
  void resume(size_t index);
  void arm(Entry& e);
  bool isDue(const Entry& e) const;
  void sweep();
  Entry* entry(RoutineId id);
  const Entry* entry(RoutineId id) const;

  const Clock& mClock;
  std::vector<Entry> mEntries;
  uint64_t mNextId = 1;
  int mStepping = 0;
};

class InvokeScheduler {
 public:
  // Room for the calls due in one frame from the start: the first frame that
  // has one does not allocate.
  explicit InvokeScheduler(const Clock& clock) : mClock(clock) { mDue.reserve(32); }

  // Calls `method` (a registered method without argument, or a routine
  // method, which is started) after `delay` seconds of scaled time; with a
  // rate > 0, again every `rate` seconds until cancelled.
  void invoke(Behaviour& owner, std::string_view method, double delay, double rate = 0);
  void cancel(const Behaviour& owner, std::string_view method);
  void cancelAll(const Behaviour& owner);
  void cancelAll();
  bool isInvoking(const Behaviour& owner, std::string_view method) const;
  bool isInvoking(const Behaviour& owner) const;
  size_t count() const;

  // Step 4 of the frame, after the routines: runs the calls that are due, in
  // the order they fall due (ties in the order they were made).
  void step();

 private:
  struct Entry {
    ObjectHandle owner;
    std::string method;
    const MethodInfo* info = nullptr;
    double due = 0;
    double rate = 0;
    uint64_t seq = 0;
    bool cancelled = false;
  };
  const Clock& mClock;
  std::vector<Entry> mEntries;
  struct Due {
    double due;
    uint64_t seq;
  };
  std::vector<Due> mDue;  // step()'s scratch: kept, no allocation a frame
  uint64_t mSeq = 0;
};

}  // namespace engine
