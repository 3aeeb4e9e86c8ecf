/*
 * Flips a stored state when a press ends in a click, and switches a graphic on or off to match.
 * Clicks and code both go through setIsOn, which does nothing for an equal state.
 */
#include "engine/ui/toggle.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/graphic.hpp"

namespace engine::ui {

void Toggle::awake() {
  if (std::string problem = checkBinding(); !problem.empty()) logWarn(problem);
}

// Needed because setIsOn skips an unchanged state, so the graphic might not match yet.
void Toggle::onEnable() { showState(); }

void Toggle::setIsOn(bool on, bool notify) {
  if (on == isOn) return;
  isOn = on;
  showState();
  if (notify) invokeBindings(onValueChanged, "onValueChanged");
}

void Toggle::showState() {
  if (Graphic* g = graphic.get()) g->setEnabled(isOn);
}

void Toggle::pressEnded(const PointerEvent&, bool activated) {
  if (activated) setIsOn(!isOn);
}

void Toggle::bind(ClassBuilder<Toggle>& b) {
  // Writing the registered isOn updates the graphic but runs no bindings.
  b.base<Selectable>()
      .property(
          "isOn", [](const Toggle& t) { return t.isOn; },
          [](Toggle& t, bool on) { t.setIsOn(on, false); })
      .field("graphic", &Toggle::graphic)
      .field("onValueChanged", &Toggle::onValueChanged);
}
GH_REGISTER_COMPONENT(Toggle);

}  // namespace engine::ui
