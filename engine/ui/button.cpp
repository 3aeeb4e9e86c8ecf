#include "engine/ui/button.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

namespace engine::ui {

void Button::awake() {
  if (std::string problem = checkBinding(); !problem.empty()) logWarn(problem);
}

std::string Button::checkBinding() const {
  std::string problem = binding().check();
  if (problem.empty()) return "";
  return "Button " + object().path() + ": onClick: " + problem;
}

void Button::press() {
  if (isInteractable()) click();
}

int Button::addListener(std::function<void()> fn) {
  mListeners.emplace_back(mNextListener, std::move(fn));
  return mNextListener++;
}

void Button::removeListener(int id) {
  std::erase_if(mListeners, [id](const auto& l) { return l.first == id; });
}

void Button::pressEnded(const PointerEvent&, bool activated) {
  if (activated) click();
}

void Button::click() {
  if (!onClickMethod.empty()) {
    if (std::string err = binding().call(); !err.empty())
      warnf("Button {}: onClick: {}", object().path(), err);
  }
  // Copied: a listener may remove itself or add another.
  auto listeners = mListeners;
  for (auto& [id, fn] : listeners) fn();
}

void Button::bind(ClassBuilder<Button>& b) {
  b.base<Selectable>()
      .field("onClickTarget", &Button::onClickTarget)
      .field("onClickMethod", &Button::onClickMethod)
      .field("onClickInt", &Button::onClickInt)
      .field("onClickString", &Button::onClickString)
      .method("press", &Button::press);
}
GH_REGISTER_COMPONENT(Button);

}  // namespace engine::ui
