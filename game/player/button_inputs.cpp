#include "game/player/button_inputs.hpp"

#include "engine/ui/input.hpp"
#include "game/level/gameplay.hpp"
#include "game/player/player_controller.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

void buttonInputs::start() { C = Ref<c>(find<c>()); }

void buttonInputs::update() {
  auto* input = ctx().services.get<ui::Input>();
  if (!input || !C) return;
  const ui::Actions& actions = input->actions();
  const bool playing = isActive(C->GameplayPanel) && !C->failed && !C->done;
  // The on-screen button toggles; a held key sprints while it is held.
  if (playing && actions.pressed("sprint") && !C->sprinting) C->toggleSprint();
  if (actions.released("sprint") && C->sprinting) C->toggleSprint();
  if (actions.pressed("pause")) {
    if (gameplay* level = find<gameplay>()) {
      if (isActive(level->PauseScreen))
        level->Resumebutton();
      else if (playing)
        level->Pausebutton();
    }
  }
}

void buttonInputs::sprint() {
  if (C) C->toggleSprint();
}

void buttonInputs::bind(ClassBuilder<buttonInputs>& b) {
  b.method("sprint", &buttonInputs::sprint);
}
GH_REGISTER_COMPONENT(buttonInputs);

}  // namespace game
