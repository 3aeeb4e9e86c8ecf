// Button: a tap on it calls a method of a game behaviour by name, with an
// optional int or string argument (MethodBinding), and any listeners code has
// added. The binding is checked when the button wakes (a scene load): a
// method that no component of the target has is logged with the button's
// path, and the scene checker reports it through checkBinding().
//
//   "Button": { "onClickTarget": "/Level", "onClickMethod": "showObjectives",
//               "onClickInt": 1 }
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/method_binding.hpp"
#include "engine/ui/selectable.hpp"

namespace engine::ui {

class Button : public Selectable {
 public:
  Ref<SceneObject> onClickTarget;
  std::string onClickMethod;
  int onClickInt = 0;
  std::string onClickString;

  void awake() override;

  // Acts as a tap would: nothing when not interactable. Registered as "press",
  // so a key or another control can press a button by name.
  void press();
  // Called on every click after the bound method.
  int addListener(std::function<void()> fn);
  void removeListener(int id);

  MethodBinding binding() const { return {onClickTarget, onClickMethod, onClickInt, onClickString}; }
  // "" when the click can reach its method, else the problem (with this button's path).
  std::string checkBinding() const;

  static void bind(ClassBuilder<Button>& b);

 protected:
  void pressEnded(const PointerEvent& e, bool activated) override;

 private:
  void click();
  std::vector<std::pair<int, std::function<void()>>> mListeners;
  int mNextListener = 1;
};

}  // namespace engine::ui
