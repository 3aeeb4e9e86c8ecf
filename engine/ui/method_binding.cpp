/*
 * Finds a registered method by name on the target's components and calls it, or says why it
 * cannot. check and call both go through resolve, so they agree on which component is meant.
 */
#include "engine/ui/method_binding.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/scene_object.hpp"

namespace engine::ui {

Component* MethodBinding::resolve(const MethodInfo** info) const {
  SceneObject* o = target.get();
  if (!o || method.empty()) return nullptr;
  for (const auto& c : o->components()) {
    if (const MethodInfo* m = c->type().findMethod(method)) {
      if (info) *info = m;
      return c.get();
    }
  }
  return nullptr;
}

std::string MethodBinding::check() const {
  if (method.empty()) return "";
  SceneObject* o = target.get();
  if (!o) return "method \"" + method + "\" has no target object";
  if (resolve()) return "";
  std::string names;
  for (const auto& c : o->components()) {
    if (!names.empty()) names += ", ";
    names += c->typeName();
  }
  return "no component of " + o->path() + " has a method \"" + method + "\" (it has " +
         (names.empty() ? std::string("no components") : names) + ")";
}

std::string MethodBinding::call(std::optional<int> value) const {
  const MethodInfo* m = nullptr;
  Component* c = resolve(&m);
  // An empty method name also ends here, and check gives "" for it, so calling an unset binding
  // counts as success.
  if (!c) return check();
  Value arg;
  switch (m->arg) {
    case ArgKind::None:
      break;
    case ArgKind::Int:
      // With intArgument 2 and a widget value of 7, the method gets 7.
      arg = static_cast<int64_t>(value ? *value : intArgument);
      break;
    case ArgKind::String:
      arg = stringArgument;
      break;
  }
  return Registry::callMethod(*c, method, arg);
}

}  // namespace engine::ui
