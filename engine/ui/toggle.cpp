#include "engine/ui/toggle.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/graphic.hpp"

namespace engine::ui {

void Toggle::awake() {
  if (std::string problem = checkBinding(); !problem.empty()) logWarn(problem);
}

void Toggle::onEnable() { showState(); }

std::string Toggle::checkBinding() const {
  std::string problem = MethodBinding{onChangeTarget, onChangeMethod, 0, onChangeString}.check();
  return problem.empty() ? "" : "Toggle " + object().path() + ": onChange: " + problem;
}

void Toggle::setIsOn(bool on, bool notify) {
  if (on == isOn) return;
  isOn = on;
  showState();
  if (!notify || onChangeMethod.empty()) return;
  MethodBinding b{onChangeTarget, onChangeMethod, 0, onChangeString};
  if (std::string err = b.call(isOn ? 1 : 0); !err.empty())
    warnf("Toggle {}: onChange: {}", object().path(), err);
}

void Toggle::showState() {
  if (Graphic* g = graphic.get()) g->setEnabled(isOn);
}

void Toggle::pressEnded(const PointerEvent&, bool activated) {
  if (activated) setIsOn(!isOn);
}

void Toggle::bind(ClassBuilder<Toggle>& b) {
  b.base<Selectable>()
      .property("isOn", [](const Toggle& t) { return t.isOn; },
                [](Toggle& t, bool on) { t.setIsOn(on, false); })
      .field("graphic", &Toggle::graphic)
      .field("onChangeTarget", &Toggle::onChangeTarget)
      .field("onChangeMethod", &Toggle::onChangeMethod)
      .field("onChangeString", &Toggle::onChangeString);
}
GH_REGISTER_COMPONENT(Toggle);

}  // namespace engine::ui
