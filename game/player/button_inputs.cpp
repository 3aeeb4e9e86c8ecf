#include "game/player/button_inputs.hpp"

#include "game/player/player_controller.hpp"

namespace game {

using namespace engine;

void buttonInputs::start() { C = Ref<c>(find<c>()); }

void buttonInputs::sprint() {
  if (C) C->toggleSprint();
}

void buttonInputs::bind(ClassBuilder<buttonInputs>& b) {
  b.method("sprint", &buttonInputs::sprint);
}
GH_REGISTER_COMPONENT(buttonInputs);

}  // namespace game
