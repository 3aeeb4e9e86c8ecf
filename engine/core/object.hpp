// Object identity: every scene object and component is an Object with a
// generation-checked handle, so that weak references (Ref<T>) can tell a live
// target from a destroyed one without ever touching freed memory.
//
// Threading: objects are created, resolved and destroyed on the main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

struct ObjectHandle {
  uint32_t index = 0;       // slot in the handle table; 0 is never used
  uint32_t generation = 0;  // bumped each time the slot is reused

  bool isNull() const { return index == 0; }
  friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;
};

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  ObjectHandle handle() const { return mHandle; }

  // Resolves a handle to its live object, or nullptr once the object is gone.
  static Object* resolve(ObjectHandle h);
  // Live objects right now (tests and leak checks).
  static size_t liveCount();

 protected:
  Object();

 private:
  ObjectHandle mHandle;
};

}  // namespace engine

template <>
struct std::hash<engine::ObjectHandle> {
  size_t operator()(const engine::ObjectHandle& h) const noexcept {
    return (static_cast<size_t>(h.generation) << 32) ^ h.index;
  }
};
