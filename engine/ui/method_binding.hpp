// MethodBinding: a call of a registered method by name on a component of a
// referenced object, with an optional int or string argument — how a button's
// press, a toggle's change or a slider's move reach game behaviours:
//
//   "onClickTarget": "/Level", "onClickMethod": "showObjectives", "onClickInt": 2
//
// The method is looked up through the registry (engine/core/registry.hpp) on
// the target's components in order; the first component whose type has it is
// called. A method taking an int gets the int argument (or the widget's own
// value where the widget has one), a method taking a string gets the string.
//
// Threading: main thread only.
#pragma once

#include <optional>
#include <string>

#include "engine/core/ref.hpp"

namespace engine {
class Component;
class SceneObject;
struct MethodInfo;
}  // namespace engine

namespace engine::ui {

struct MethodBinding {
  Ref<SceneObject> target;
  std::string method;
  int intArgument = 0;
  std::string stringArgument;

  bool empty() const { return method.empty(); }
  // The component that would be called and its method, or nullptr.
  Component* resolve(const MethodInfo** info = nullptr) const;
  // "" when the binding can be called, else what is wrong, naming the target
  // and the components it has.
  std::string check() const;
  // Calls the method; `value` replaces the int argument when given. Returns
  // "" or what went wrong.
  std::string call(std::optional<int> value = std::nullopt) const;
};

}  // namespace engine::ui
