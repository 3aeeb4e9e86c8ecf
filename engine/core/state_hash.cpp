/*
 * Folds the state of a scene or world into one 64-bit number by walking the objects, their
 * components and the registered fields. The order of the bytes counts, so the same objects visited
 * in another order give another hash. References go in as paths and type names, which stay the
 * same between runs.
 */
#include "engine/core/state_hash.hpp"

#include <cstring>

#include "engine/core/scene.hpp"

namespace engine {

namespace {
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // The terminating zero is included, so "ab" then "c" differs from "a" then "bc".
  void str(const std::string& s) { bytes(s.data(), s.size() + 1); }
  template <class T>
  void pod(const T& v) {
    // Takes the raw bytes, so 0.0 and -0.0 hash differently, and T must have no padding.
    bytes(&v, sizeof v);
  }
};

void hashValue(Fnv& f, const Value& v) {
  // The type index goes in first, so values of two types with the same text still differ.
  f.pod(v.data.index());
  if (auto* h = v.as<ObjectHandle>()) {
    // Handles differ from run to run; what they point at does not.
    Object* o = Object::resolve(*h);
    if (auto* so = dynamic_cast<SceneObject*>(o))
      f.str(so->path());
    else if (auto* c = dynamic_cast<Component*>(o))
      f.str(c->object().path() + "#" + std::string(c->typeName()));
  } else if (auto* b = v.as<BindingValue>()) {
    hashValue(f, b->target);
    f.str(b->component);
    f.str(b->method);
    hashValue(f, std::visit([](const auto& a) { return Value(a); }, b->argument));
  } else if (auto* l = v.as<ValueList>()) {
    for (auto& e : *l) hashValue(f, e);
  } else {
    f.str(describe(v));
  }
}
}  // namespace

uint64_t stateHash(const Scene& scene) {
  Fnv f;
  f.str(scene.name());
  scene.visitAll([&](SceneObject& o) {
    f.str(o.name());
    f.str(o.tag());
    f.pod(o.layer());
    f.pod(o.activeSelf());
    const Transform& t = o.transform();
    f.pod(t.localPosition());
    f.pod(t.localRotation());
    f.pod(t.localScale());
    for (auto& c : o.components()) {
      f.str(std::string(c->typeName()));
      f.pod(c->enabled());
      for (const FieldInfo* field : c->type().allFields()) hashValue(f, field->get(*c));
    }
  });
  return f.h;
}

uint64_t stateHash(const World& world) {
  Fnv f;
  // Each scene is hashed from a fresh start and only its result enters here, so scene order
  // counts.
  world.forEachScene([&](const Scene& s) { f.pod(stateHash(s)); });
  return f.h;
}

}  // namespace engine
