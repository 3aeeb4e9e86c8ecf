// Toggle: a tap flips isOn. Its `graphic` (a check mark, a filled knob) is
// shown while on; onValueChanged calls methods by name after every change
// (each with the argument its binding names; the method reads isOn).
#pragma once

#include <string>

#include "engine/ui/selectable.hpp"

namespace engine::ui {

class Toggle : public Selectable {
 public:
  bool isOn = false;
  Ref<Graphic> graphic;
  std::vector<MethodBinding> onValueChanged;

  void awake() override;
  void onEnable() override;
  // Sets the state; `notify`: the bound method hears of a change.
  void setIsOn(bool on, bool notify = true);
  std::string checkBinding() const { return checkBindings(onValueChanged, "onValueChanged"); }

  static void bind(ClassBuilder<Toggle>& b);

 protected:
  void pressEnded(const PointerEvent& e, bool activated) override;

 private:
  void showState();
};

}  // namespace engine::ui
