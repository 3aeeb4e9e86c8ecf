// Routine: a behaviour's timed routine, written as a C++20 coroutine.
//
//   Routine c::shake() {
//     co_await seconds(0.1);      // scaled time: stands still while paused
//     co_await realSeconds(1);    // wall time: runs on while paused
//     co_await nextFrame();
//     co_await other();           // runs another routine to its end first
//   }
//   startRoutine(shake());        // runs at once up to its first wait
//
// A routine belongs to the behaviour that started it: it ends when that
// behaviour's object is deactivated or destroyed, or its scene unloaded — not
// when the behaviour is merely disabled. The scheduler (scheduler.hpp) owns it.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

namespace detail {
// Routine frames come from one process-wide pool (behind a mutex) of freed
// blocks kept by size for the next routine: a routine started every few
// frames (a delay, a blink) costs no heap allocation once play is under way.
void* allocateRoutineFrame(std::size_t size);
void freeRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

struct RoutineId {
  uint64_t value = 0;
  bool valid() const { return value != 0; }
  friend bool operator==(const RoutineId&, const RoutineId&) = default;
};

enum class WaitKind : uint8_t { None, NextFrame, Seconds, RealSeconds, Child, Routine };

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    WaitKind waitKind = WaitKind::None;
    double waitSeconds = 0;
    RoutineId waitRoutine;
    Handle child;  // a routine awaited directly, to be started by the scheduler

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
    static void* operator new(std::size_t size) { return detail::allocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept {
      detail::freeRoutineFrame(frame, size);
    }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : mHandle(std::exchange(o.mHandle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      mHandle = std::exchange(o.mHandle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool valid() const { return static_cast<bool>(mHandle); }
  // Hands the coroutine frame over (to the scheduler).
  Handle release() { return std::exchange(mHandle, {}); }

  // `co_await someRoutine();` runs it as a child and waits for its end.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    void await_suspend(Handle parent) noexcept {
      parent.promise().waitKind = WaitKind::Child;
      parent.promise().child = child;
    }
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

 private:
  explicit Routine(Handle h) : mHandle(h) {}
  void reset() {
    if (mHandle) mHandle.destroy();
    mHandle = {};
  }
  Handle mHandle;
};

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  RoutineId routine;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().waitKind = kind;
    h.promise().waitSeconds = seconds;
    h.promise().waitRoutine = routine;
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits `s` seconds of scaled time (stands still at time scale 0).
inline detail::WaitAwaiter seconds(double s) { return {WaitKind::Seconds, s}; }
// Waits `s` seconds of real time (runs on while paused).
inline detail::WaitAwaiter realSeconds(double s) { return {WaitKind::RealSeconds, s}; }
// Resumes in the next frame's routine step, also while paused.
inline detail::WaitAwaiter nextFrame() { return {WaitKind::NextFrame}; }
// Waits until an already started routine has ended (or was stopped).
inline detail::WaitAwaiter waitFor(RoutineId id) { return {WaitKind::Routine, 0, id}; }

}  // namespace engine
