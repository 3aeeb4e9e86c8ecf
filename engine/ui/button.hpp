// Button: a tap on it calls methods of game behaviours by name, each with an
// optional int or string argument (engine::MethodBinding, in order), then any
// listeners code has added. The scene reader checks the bindings when the
// scene loads; a button built in code checks them when it wakes and logs what
// cannot be called, with its path.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/selectable.hpp"

namespace engine::ui {

class Button : public Selectable {
 public:
  std::vector<MethodBinding> onClick;

  void awake() override;

  // Acts as a tap would: nothing when not interactable. Registered as "press",
  // so a key or another control can press a button by name.
  void press();
  // Called on every click after the bound method.
  int addListener(std::function<void()> fn);
  void removeListener(int id);

  // "" when every click binding can be called, else the first problem.
  std::string checkBinding() const { return checkBindings(onClick, "onClick"); }

  static void bind(ClassBuilder<Button>& b);

 protected:
  void pressEnded(const PointerEvent& e, bool activated) override;

 private:
  void click();
  std::vector<std::pair<int, std::function<void()>>> mListeners;
  int mNextListener = 1;
};

}  // namespace engine::ui
