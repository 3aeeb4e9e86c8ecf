// Toggle: a tap flips isOn. Its `graphic` (a check mark, a filled knob) is
// shown while on; onChange calls a method by name — with 1 or 0 when the
// method takes an int, the string argument when it takes a string.
#pragma once

#include <string>

#include "engine/ui/method_binding.hpp"
#include "engine/ui/selectable.hpp"

namespace engine::ui {

class Toggle : public Selectable {
 public:
  bool isOn = false;
  Ref<Graphic> graphic;
  Ref<SceneObject> onChangeTarget;
  std::string onChangeMethod;
  std::string onChangeString;

  void awake() override;
  void onEnable() override;
  // Sets the state; `notify`: the bound method hears of a change.
  void setIsOn(bool on, bool notify = true);
  std::string checkBinding() const;

  static void bind(ClassBuilder<Toggle>& b);

 protected:
  void pressEnded(const PointerEvent& e, bool activated) override;

 private:
  void showState();
};

}  // namespace engine::ui
