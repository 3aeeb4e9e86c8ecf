#include "game/menu/selection_button_activatior.hpp"

#include "engine/ui/button.hpp"
#include "game/level/progress.hpp"

namespace game {

using namespace engine;

void SelectionButtonActivatior::start() { Activator(name); }

void SelectionButtonActivatior::Activator(const std::string& key) {
  // A key the store refuses (empty, control bytes) reads 0 with its own log line.
  if (btn) btn->interactable = progress::read(ctx(), key) == 1;
}

void SelectionButtonActivatior::bind(ClassBuilder<SelectionButtonActivatior>& b) {
  b.field("btn", &SelectionButtonActivatior::btn).field("name", &SelectionButtonActivatior::name);
  b.method("Activator", &SelectionButtonActivatior::Activator);
}
GH_REGISTER_COMPONENT(SelectionButtonActivatior);

}  // namespace game
