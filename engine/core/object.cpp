/*
 * Hands each Object a slot in one shared table and finds it again from the slot's index and
 * generation. Construction takes a freed slot before growing the table, and destruction empties
 * the slot but leaves its generation, so old handles stop resolving.
 */
#include "engine/core/object.hpp"

#include <cassert>
#include <vector>

namespace engine {

namespace {
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 0;
};

struct HandleTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 stays empty: the null handle
  std::vector<uint32_t> freeList;
  size_t live = 0;
};

HandleTable& table() {
  static HandleTable t;
  return t;
}
}  // namespace

Object::Object() {
  HandleTable& t = table();
  uint32_t index;
  if (!t.freeList.empty()) {
    index = t.freeList.back();
    t.freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  Slot& s = t.slots[index];
  s.object = this;
  // Bumped on every reuse: if slot 5 held generation 1 and is taken again, it becomes 2, and the
  // old handle {5, 1} resolves to null.
  ++s.generation;
  mHandle = {index, s.generation};
  ++t.live;
}

Object::~Object() {
  HandleTable& t = table();
  Slot& s = t.slots[mHandle.index];
  assert(s.object == this && "Object handle table corrupted: an object was destroyed twice");
  s.object = nullptr;
  t.freeList.push_back(mHandle.index);
  --t.live;
}

Object* Object::resolve(ObjectHandle h) {
  const HandleTable& t = table();
  if (h.index == 0 || h.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[h.index];
  return s.generation == h.generation ? s.object : nullptr;
}

size_t Object::liveCount() { return table().live; }

}  // namespace engine
