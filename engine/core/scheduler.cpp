/*
 * Runs coroutines and delayed method calls for behaviours, both driven by a step() per frame. A
 * routine runs until it suspends, arm() turns its request into a due time, frame or routine to
 * wait on, and step() resumes it once isDue() agrees. Delayed calls are gathered, sorted by due
 * time and then made. Stopping or cancelling only marks an entry, because user code may be running
 * in the middle of a step; marked entries are erased when no index into the list is in use. Owners
 * are kept as handles and resolved again at each use.
 */
#include "engine/core/scheduler.hpp"

#include <algorithm>

#include "engine/core/behaviour.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

namespace {
// Frame times are sums of float deltas: without a little slack a wait of
// exactly 6 s at 60 fps would fall one frame late half of the time.
constexpr double kTimeSlack = 1e-6;

Behaviour* liveOwner(ObjectHandle h) { return dynamic_cast<Behaviour*>(Object::resolve(h)); }
}  // namespace

// ---------------------------------------------------------------------------
// Routines

RoutineScheduler::~RoutineScheduler() {
  for (Entry& e : mEntries)
    if (e.handle) e.handle.destroy();
}

RoutineId RoutineScheduler::start(Behaviour& owner, Routine routine, std::string name) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  Entry e;
  e.id = RoutineId{mNextId++};
  e.owner = owner.handle();
  e.handle = h;
  e.name = std::move(name);
  RoutineId id = e.id;
  mEntries.push_back(std::move(e));
  resume(mEntries.size() - 1);
  return id;
}

// While mStepping is above zero sweep() erases nothing, so the index stays valid even if the
// routine starts or stops others. A routine that ends is only marked here; a later sweep()
// destroys its frame.
void RoutineScheduler::resume(size_t index) {
  Routine::Handle h = mEntries[index].handle;
  if (mEntries[index].stopped) return;
  mEntries[index].running = true;
  ++mStepping;
  h.resume();  // may start routines: mEntries can grow, so re-index below
  --mStepping;
  Entry& e = mEntries[index];
  e.running = false;
  if (h.done()) {
    e.stopped = true;
    return;
  }
  arm(e);
  if (e.wait == WaitKind::Child) {
    // The child becomes an entry of its own with the same owner, so it ends with that owner too,
    // and it runs at once up to its first wait.
    Routine::Handle child = std::exchange(h.promise().child, {});
    Entry c;
    c.id = RoutineId{mNextId++};
    c.owner = e.owner;
    c.handle = child;
    RoutineId childId = c.id;
    // Stored before push_back(), which may move the entries and leave e dangling.
    e.waitingOn = childId;
    mEntries.push_back(std::move(c));
    resume(mEntries.size() - 1);
  }
}

void RoutineScheduler::arm(Entry& e) {
  auto& p = e.handle.promise();
  e.wait = p.waitKind;
  // Cleared so that a later suspension that sets no kind counts as a wait for the next frame.
  p.waitKind = WaitKind::None;
  switch (e.wait) {
    case WaitKind::Seconds: e.dueTime = mClock.time() + p.waitSeconds; break;
    case WaitKind::RealSeconds: e.dueTime = mClock.realTime() + p.waitSeconds; break;
    case WaitKind::Routine: e.waitingOn = p.waitRoutine; break;
    case WaitKind::Child: break;
    case WaitKind::NextFrame:
    case WaitKind::None: e.wait = WaitKind::NextFrame; break;
  }
  // Every wait lasts at least until the next frame's routine step.
  e.dueFrame = mClock.frameCount() + 1;
}

bool RoutineScheduler::isDue(const Entry& e) const {
  if (mClock.frameCount() < e.dueFrame) return false;
  switch (e.wait) {
    case WaitKind::Seconds: return mClock.time() + kTimeSlack >= e.dueTime;
    case WaitKind::RealSeconds: return mClock.realTime() + kTimeSlack >= e.dueTime;
    case WaitKind::Child:
    // An ended, stopped or already erased routine counts as over. A child sits after its parent in
    // mEntries, so when it ends during step() the parent resumes in the next one.
    case WaitKind::Routine: return !isRunning(e.waitingOn);
    default: return true;
  }
}

void RoutineScheduler::step() {
  ++mStepping;
  // The count is fixed up front, so routines started during this step are first looked at in the
  // next one.
  for (size_t i = 0, n = mEntries.size(); i < n; ++i) {
    Entry& e = mEntries[i];
    if (e.stopped || e.running) continue;
    Behaviour* owner = liveOwner(e.owner);
    if (!owner || !owner->object().activeInHierarchy()) {
      e.stopped = true;
      continue;
    }
    if (isDue(e)) resume(i);
  }
  --mStepping;
  sweep();
}

void RoutineScheduler::sweep() {
  // A resume() or step() further up the call stack still uses indexes into mEntries; step() sweeps
  // once it is done.
  if (mStepping > 0) return;
  auto dead = [](Entry& e) {
    if (!e.stopped || e.running) return false;
    if (e.handle) e.handle.destroy();
    return true;
  };
  mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(), dead), mEntries.end());
}

RoutineScheduler::Entry* RoutineScheduler::entry(RoutineId id) {
  for (Entry& e : mEntries)
    if (e.id == id) return &e;
  return nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::entry(RoutineId id) const {
  for (const Entry& e : mEntries)
    if (e.id == id) return &e;
  return nullptr;
}

void RoutineScheduler::stop(RoutineId id) {
  if (Entry* e = entry(id)) e->stopped = true;
  sweep();
}

void RoutineScheduler::stop(const Behaviour& owner, std::string_view name) {
  for (Entry& e : mEntries)
    if (e.owner == owner.handle() && e.name == name) e.stopped = true;
  sweep();
}

void RoutineScheduler::stopAll(const Behaviour& owner) {
  for (Entry& e : mEntries)
    if (e.owner == owner.handle()) e.stopped = true;
  sweep();
}

void RoutineScheduler::stopAll() {
  for (Entry& e : mEntries) e.stopped = true;
  sweep();
}

bool RoutineScheduler::isRunning(RoutineId id) const {
  const Entry* e = entry(id);
  return e && !e->stopped;
}

size_t RoutineScheduler::count() const {
  return static_cast<size_t>(
      std::count_if(mEntries.begin(), mEntries.end(), [](const Entry& e) { return !e.stopped; }));
}

// ---------------------------------------------------------------------------
// Scheduled calls

void InvokeScheduler::invoke(Behaviour& owner, std::string_view method, double delay, double rate) {
  const MethodInfo* m = owner.type().findMethod(method);
  if (!m) {
    errorf("{}: {} has no registered method \"{}\" to invoke", owner.object().path(),
           owner.typeName(), method);
    return;
  }
  if (m->arg != ArgKind::None) {
    errorf("{}: {}.{} takes an argument; scheduled calls take none", owner.object().path(),
           owner.typeName(), method);
    return;
  }
  Entry e;
  e.owner = owner.handle();
  e.method = std::string(method);
  e.info = m;
  e.due = mClock.time() + std::max(0.0, delay);
  e.rate = rate > 0 ? rate : 0;
  // The number breaks ties between equal due times and also identifies the entry after others have
  // shifted it.
  e.seq = mSeq++;
  mEntries.push_back(std::move(e));
}

// Only marks the entries, since step() may be working through its due list; it erases them at its
// end.
void InvokeScheduler::cancel(const Behaviour& owner, std::string_view method) {
  for (Entry& e : mEntries)
    if (e.owner == owner.handle() && e.method == method) e.cancelled = true;
}

void InvokeScheduler::cancelAll(const Behaviour& owner) {
  for (Entry& e : mEntries)
    if (e.owner == owner.handle()) e.cancelled = true;
}

void InvokeScheduler::cancelAll() {
  for (Entry& e : mEntries) e.cancelled = true;
}

bool InvokeScheduler::isInvoking(const Behaviour& owner, std::string_view method) const {
  return std::any_of(mEntries.begin(), mEntries.end(), [&](const Entry& e) {
    return !e.cancelled && e.owner == owner.handle() && e.method == method;
  });
}

bool InvokeScheduler::isInvoking(const Behaviour& owner) const {
  return std::any_of(mEntries.begin(), mEntries.end(),
                     [&](const Entry& e) { return !e.cancelled && e.owner == owner.handle(); });
}

size_t InvokeScheduler::count() const {
  return static_cast<size_t>(
      std::count_if(mEntries.begin(), mEntries.end(), [](const Entry& e) { return !e.cancelled; }));
}

void InvokeScheduler::step() {
  const double now = mClock.time() + kTimeSlack;
  std::vector<Due>& due = mDue;
  due.clear();
  // Calls scheduled by the calls below are not in this list and wait for the next step, even with
  // a delay of 0.
  for (const Entry& e : mEntries)
    if (!e.cancelled && e.due <= now) due.push_back({e.due, e.seq});
  std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (const Due& d : due) {
    // A call may add or cancel others, so find each again by its sequence number.
    auto it = std::find_if(mEntries.begin(), mEntries.end(),
                           [&](const Entry& e) { return e.seq == d.seq; });
    if (it == mEntries.end() || it->cancelled) continue;
    Behaviour* owner = liveOwner(it->owner);
    // Only a destroyed owner drops the call; unlike routines, an inactive one still gets it.
    if (!owner) {
      it->cancelled = true;
      continue;
    }
    const MethodInfo* m = it->info;
    // Settled before the call, which may grow mEntries and invalidate the iterator. Adding to the
    // old due time avoids drift, and a late entry runs once per step: due 1.0, rate 0.5 and now
    // 2.2 give 1.5, 2.0 and 2.5 over three steps.
    if (it->rate > 0) {
      it->due += it->rate;
    } else {
      // Already cancelled while its method runs, so isInvoking() does not count it and the method
      // can schedule itself anew.
      it->cancelled = true;
    }
    m->call(*owner, Value{});
  }
  mEntries.erase(
      std::remove_if(mEntries.begin(), mEntries.end(), [](const Entry& e) { return e.cancelled; }),
      mEntries.end());
}

}  // namespace engine
