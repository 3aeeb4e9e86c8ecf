/*
 * Turns input actions into calls on the player controller and the level's pause methods. start
 * finds the controller once, update polls the actions each frame, and the three bound methods
 * forward on-screen presses directly, without update's checks.
 */
#include "game/player/button_inputs.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/input.hpp"
#include "game/level/gameplay.hpp"
#include "game/player/player_controller.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

namespace {
// A key stands in for an on-screen button only while that button is offered.
bool offered(const Ref<SceneObject>& button) {
  SceneObject* o = button.get();
  if (!o || !o->activeInHierarchy()) return false;
  auto* b = o->getComponent<ui::Button>();
  // An object without a Button component counts as offered as long as it is active.
  return !b || b->interactable;
}
}  // namespace

void buttonInputs::start() { C = Ref<c>(find<c>()); }

void buttonInputs::update() {
  auto* input = ctx().services.get<ui::Input>();
  if (!input || !C) return;
  const ui::Actions& actions = input->actions();
  // Starting an action needs the gameplay panel up and a run neither failed nor done.
  const bool playing = isActive(C->GameplayPanel) && !C->failed && !C->done;
  // The on-screen button toggles; a held key sprints while it is held.
  if (playing && actions.pressed("sprint") && !C->sprinting) C->toggleSprint();
  // Not tied to playing, so letting go of the key ends a sprint even after play has stopped.
  if (actions.released("sprint") && C->sprinting) C->toggleSprint();
  if (playing && actions.pressed("interact") && offered(C->interactButton)) C->Interact();
  if (playing && actions.pressed("drop") && offered(C->dropButton)) C->dropObject();
  if (actions.pressed("hide")) {
    // Leaving is tried first, and the else keeps one press from both leaving and hiding again.
    if (offered(C->unHideButton))
      C->unHide();
    else if (playing && offered(C->hideButton))
      C->hide();
  }
  if (actions.pressed("pause")) {
    if (gameplay* level = find<gameplay>()) {
      // Resuming is tested before playing, so it works whatever state the gameplay panel is in.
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

void buttonInputs::interact() {
  if (C) C->Interact();
}

void buttonInputs::drop() {
  if (C) C->dropObject();
}

void buttonInputs::bind(ClassBuilder<buttonInputs>& b) {
  b.method("sprint", &buttonInputs::sprint)
      .method("interact", &buttonInputs::interact)
      .method("drop", &buttonInputs::drop);
}
GH_REGISTER_COMPONENT(buttonInputs);

}  // namespace game
