// Task: a piece of work handed to another thread's queue — a move-only
// callable like std::function<void()>, which holds what it captured in
// itself up to kInline bytes. std::function puts anything bigger than two
// pointers, or not trivially copyable (a weak_ptr), on the heap: an event
// posted from an ad's thread to the main thread then allocated twice.
//
//   Task t = [self, which] { ... };   // no allocation while it fits
//   queue.push_back(std::move(t));
//   t();
//
// Threading: none of its own; a Task is moved between threads, run on one.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

class Task {
 public:
  static constexpr std::size_t kInline = 64;

  Task() = default;
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, Task> && std::is_invocable_v<std::decay_t<F>&>)
      Task(F&& f) {  // NOLINT(google-explicit-constructor): takes a lambda as std::function does
    using T = std::decay_t<F>;
    if constexpr (std::is_constructible_v<bool, const T&>) {
      if (!f) return;  // an empty std::function or a null function pointer: no work
    }
    if constexpr (fitsInline<T>()) {
      ::new (static_cast<void*>(mStore)) T(std::forward<F>(f));
      mOps = &kInlineOps<T>;
    } else {
      *reinterpret_cast<T**>(mStore) = new T(std::forward<F>(f));
      mOps = &kHeapOps<T>;
    }
  }
  Task(Task&& o) noexcept { take(o); }
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      reset();
      take(o);
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  explicit operator bool() const { return mOps != nullptr; }
  void operator()() { mOps->run(mStore); }
  // Lets go of the work and what it captured.
  void reset() {
    if (mOps) mOps->destroy(mStore);
    mOps = nullptr;
  }

 private:
  struct Ops {
    void (*run)(void*);
    void (*move)(void* from, void* to);  // leaves `from` destroyed
    void (*destroy)(void*);
  };
  template <class T>
  static constexpr bool fitsInline() {
    constexpr bool small = sizeof(T) <= kInline;
    constexpr bool aligned = alignof(T) <= alignof(std::max_align_t);
    return small && aligned && std::is_nothrow_move_constructible_v<T>;
  }
  template <class T>
  static constexpr Ops kInlineOps = {[](void* p) { (*static_cast<T*>(p))(); },
                                     [](void* from, void* to) {
                                       ::new (to) T(std::move(*static_cast<T*>(from)));
                                       static_cast<T*>(from)->~T();
                                     },
                                     [](void* p) { static_cast<T*>(p)->~T(); }};
  template <class T>
  static constexpr Ops kHeapOps = {
      [](void* p) { (**static_cast<T**>(p))(); },
      [](void* from, void* to) { *static_cast<T**>(to) = *static_cast<T**>(from); },
      [](void* p) { delete *static_cast<T**>(p); }};

  void take(Task& o) noexcept {
    if (!o.mOps) return;
    o.mOps->move(o.mStore, mStore);
    mOps = o.mOps;
    o.mOps = nullptr;
  }

  alignas(std::max_align_t) unsigned char mStore[kInline];
  const Ops* mOps = nullptr;
};

}  // namespace engine
