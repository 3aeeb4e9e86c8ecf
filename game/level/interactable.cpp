/*
 * Gets usable objects ready at start and holds the small steps that their reactions are built
 * from. At start an object tests its name against the reaction table and moves to the top level of
 * the scene. Later breakObject picks a reaction by name, and that reaction strings these steps
 * together. The steps look up the player and the level controller when they run and skip whichever
 * is absent.
 */
#include "game/level/interactable.hpp"

#include "engine/audio/audio_clip.hpp"
#include "engine/nav/nav_scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/level/gameplay.hpp"
#include "game/level/objective_steps.hpp"
#include "game/player/player_controller.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

void Interactable::start() {
  gameplay* level = find<gameplay>();
  // One pickable item in the scene is enough to switch the level's footstep button on at start.
  if (Type == pickable && level && level->footStepBtn) level->footStepBtn->interactable = true;
  if (Type == breakable && !knowsObstacle(object().name()))
    warnf("{}: no reaction for an obstacle named \"{}\"; using it will do nothing", object().path(),
          object().name());
  // Items and obstacles stand at the top of the scene, where they are.
  if (object().parent()) object().setParent(nullptr, true);
}

void Interactable::soundHere(const Clip& clip) { playAt(*this, clip, transform().position()); }

// Ends a use. The flag and the button are handled apart, so a missing player does not keep the
// button off.
void Interactable::release() {
  if (c* player = find<c>()) player->interacting = false;
  if (gameplay* level = find<gameplay>(); level && level->footStepBtn)
    level->footStepBtn->interactable = true;
}

void Interactable::removeComponent() { destroy(*this); }

void Interactable::showBreakEffect() {
  SceneObject* effect = breakEffect.get();
  if (!effect) return;
  // Out from under this object first: it may be about to go.
  if (effect->isDescendantOf(object())) effect->setParent(nullptr, true);
  effect->setActive(true);
}

// Keeps the player object that completionFreeze returns; the reference is empty when nothing in
// the scene is tagged "Player".
void Interactable::freeze() { playerDisable = completionFreeze(*this, particals); }

// The delay is left to the level controller, so it does not run on this component, which the
// reactions that clear the level also remove.
void Interactable::clear() {
  if (gameplay* level = find<gameplay>()) level->clearAfterDelay();
}

// Opened: the way through is walkable for the clown and the bot from now on.
void Interactable::openWay() {
  for (auto* blocker : object().getComponents<nav::NavMeshBlocker>()) blocker->setEnabled(false);
}

void Interactable::bind(ClassBuilder<Interactable>& b) {
  registerEnum<objectType>("Interactable.objectType", {{"pickable", pickable},
                                                       {"breakable", breakable},
                                                       {"cinematic", cinematic},
                                                       {"hidingPlace", hidingPlace}});
  // playerDisable and footStepArray are not bound: the reactions fill them during play.
  b.field("Type", &Interactable::Type)
      .field("glassBreaking", &Interactable::glassBreaking)
      .field("doorOpening", &Interactable::doorOpening)
      .field("chainBreaking", &Interactable::chainBreaking)
      .field("doorLocked", &Interactable::doorLocked)
      .field("chainLocked", &Interactable::chainLocked)
      .field("gateOpening", &Interactable::gateOpening)
      .field("fuel", &Interactable::fuel)
      .field("carStarting", &Interactable::carStarting)
      .field("lGate", &Interactable::lGate)
      .field("rGate", &Interactable::rGate)
      .field("cellPhone", &Interactable::cellPhone)
      .field("particals", &Interactable::particals)
      .field("opened", &Interactable::opened)
      .field("objectivesText", &Interactable::objectivesText)
      .field("indexO", &Interactable::indexO)
      .field("breakEffect", &Interactable::breakEffect);
  b.method("breakObject", &Interactable::breakObject)
      .method("faileToOpen", &Interactable::faileToOpen)
      .method("clear", &Interactable::clear);
}
GH_REGISTER_COMPONENT(Interactable);

}  // namespace game
