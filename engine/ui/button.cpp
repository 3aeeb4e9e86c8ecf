/*
 * Turns a completed pointer press or a call to press() into a click, which runs the named bindings
 * first and then the code listeners. press() checks isInteractable() itself, while pressEnded()
 * relies on the flag it is given.
 */
#include "engine/ui/button.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

namespace engine::ui {

void Button::awake() {
  if (std::string problem = checkBinding(); !problem.empty()) logWarn(problem);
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
  invokeBindings(onClick, "onClick");
  // Copied: a listener may remove itself or add another.
  auto listeners = mListeners;
  // A listener removed during this loop still runs for this click; one added waits for the next.
  for (auto& [id, fn] : listeners) fn();
}

void Button::bind(ClassBuilder<Button>& b) {
  b.base<Selectable>().field("onClick", &Button::onClick).method("press", &Button::press);
}
GH_REGISTER_COMPONENT(Button);

}  // namespace engine::ui
