// Ref<T>: the weak, generation-checked handle game code holds to scene objects
// and components. It reads empty once its target is destroyed (at the end of
// the frame that destroyed it), so a stale reference can never be touched.
#pragma once

#include <cassert>
#include <type_traits>

#include "engine/core/object.hpp"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target)
      : mHandle(target ? static_cast<const Object*>(target)->handle() : ObjectHandle{}) {}
  Ref(T& target) : mHandle(static_cast<const Object&>(target).handle()) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  static Ref fromHandle(ObjectHandle h) {
    Ref r;
    r.mHandle = h;
    return r;
  }

  // The live target, or nullptr. A handle to an object of another type reads
  // empty, so a wrongly typed handle can never be used as a T.
  T* get() const {
    Object* o = Object::resolve(mHandle);
    if constexpr (std::is_same_v<T, Object>) {
      return o;
    } else {
      return dynamic_cast<T*>(o);
    }
  }
  T* operator->() const {
    T* p = get();
    assert(p &&
           "Ref is empty: its target was destroyed or never set; test it with `if (ref)` first");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }

  ObjectHandle handle() const { return mHandle; }
  void reset() { mHandle = {}; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.mHandle == b.mHandle; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  ObjectHandle mHandle;
};

}  // namespace engine
