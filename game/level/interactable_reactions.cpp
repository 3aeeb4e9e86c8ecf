// Interactable: the obstacles' reactions, by the exact name of the object.
#include <array>
#include <utility>

#include "engine/audio/audio_source.hpp"
#include "engine/render/light.hpp"
#include "engine/ui/button.hpp"
#include "game/guidance/foot_step_target.hpp"
#include "game/level/gameplay.hpp"
#include "game/level/interactable.hpp"
#include "game/level/objective_steps.hpp"
#include "game/player/player_controller.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

namespace {

// An empty reference is skipped, so a scene may leave lGate or rGate unset.
void makeUsable(const Ref<SceneObject>& gate) {
  if (SceneObject* g = gate.get()) g->setTag("interactable");
}

// The first behaviour named `type` on `root` or under it (the phone's flicker).
Behaviour* firstBehaviourNamed(SceneObject& root, std::string_view type) {
  std::vector<Behaviour*> all;
  root.getComponentsInChildren<Behaviour>(all, true);
  for (Behaviour* b : all)
    if (b->typeName() == type) return b;
  return nullptr;
}

}  // namespace

// Scans the table for a whole, case-sensitive match, so "glass" and "glass (2)" are separate
// entries and a copy named "glass (3)" gets null. Both main gates share one reaction, which tells
// them apart by name again. A new row needs the array size of 13 raised with it.
Interactable::Reaction Interactable::reactionFor(std::string_view name) {
  static const std::array<std::pair<std::string_view, Reaction>, 13> kReactions{{
      {"glass", &Interactable::glass},
      {"glass (2)", &Interactable::guardPostGlass},
      {"lockedDoor", &Interactable::lockedDoor},
      {"key", &Interactable::key},
      {"rock", &Interactable::rock},
      {"lockedDoor1", &Interactable::lockedDoor1},
      {"Door_L1", &Interactable::backDoor},
      {"Steer", &Interactable::steer},
      {"body_exterior7", &Interactable::carBody},
      {"chainLock", &Interactable::chainLock},
      {"MainGateLeft", &Interactable::mainGate},
      {"MainGateRight", &Interactable::mainGate},
      {"door02_1", &Interactable::phoneRoomDoor},
  }};
  for (const auto& [n, r] : kReactions)
    if (n == name) return r;
  return nullptr;
}

bool Interactable::knowsObstacle(std::string_view name) { return reactionFor(name) != nullptr; }

// The level controller may be null here; the reactions that use it test it first.
void Interactable::breakObject() {
  if (Reaction r = reactionFor(object().name())) (this->*r)(find<gameplay>());
}

// Only these three names answer; for others the interacting flag is left as it was. The obstacle
// keeps its component, so it can be tried again with the right item.
void Interactable::faileToOpen() {
  const std::string& name = object().name();
  if (name == "lockedDoor" || name == "lockedDoor1") {
    soundHere(doorLocked);
    release();
  } else if (name == "chainLock") {
    soundHere(chainLocked);
    release();
  }
}

// The sound, the gate and the broken pane are the same on every level; levels 1 and 3 add their
// own hint, mark and alarm.
void Interactable::glass(gameplay* level) {
  soundHere(glassBreaking);
  if (SceneObject* gate = lGate.get()) {
    gate->setTag("interactable");
    gate->setActive(true);
  }
  // -1 stands for a missing level controller and matches neither branch below.
  const int number = level ? level->level : -1;
  if (number == 1) {
    // Only a pane that carries the marker itself passes the guide on to slot 6; the clown is
    // alarmed either way.
    if (auto* marker = object().getComponent<footStepTarget>()) {
      markQuestObject(*this, 6);
      destroy(*marker);
    }
    if (level)
      showLevelHint(*level, "Clown has been alerted, hide in the cupboard behind you", kHintRed, 1);
    alarmSearch(*this, transform().position());
  } else if (number == 3) {
    if (level && level->footStepBtn1) level->footStepBtn1->object().setActive(false);
    if (level && level->footStepBtn) level->footStepBtn->object().setActive(true);
    markQuestObject(*this, 13);
    if (level)
      showLevelHint(*level, "Go left to find the other way out of the building", kHintYellow, 0);
    alarmSearch(*this, transform().position());
  }
  // The effect may be a child of the pane, so it has to be moved out before the pane is destroyed.
  // release() still runs on this component after destroy, which relies on destruction not taking
  // effect within the call.
  showBreakEffect();
  destroy(object());
  release();
}

void Interactable::guardPostGlass(gameplay* level) {
  soundHere(glassBreaking);
  if (level)
    showLevelHint(*level, "Clown has been alerted, hide in the guard post", kHintYellow, 0);
  if (SceneObject* gate = lGate.get()) {
    gate->setActive(true);
    gate->setTag("interactable");
  }
  markQuestObject(*this, 16);
  alarmSearch(*this, transform().position());
  showBreakEffect();
  destroy(object());
  release();
}

void Interactable::lockedDoor(gameplay* level) {
  soundHere(doorOpening);
  // The turn is relative: an upright door at yaw 10 ends at 100, and another use would add 90
  // more. Removing the component below keeps the door from being offered again.
  transform().rotate(Vec3(0, 90, 0));
  openWay();
  if (level) showLevelHint(*level, "Now go to the right to leave the building", kHintYellow, 0);
  removeComponent();
  release();
  markQuestObject(*this, 2);
  footStepArray = footprintCleanUp(*this);
}

void Interactable::key(gameplay*) {
  removeComponent();
  release();
}

// Unlike release(), this leaves the footstep button untouched.
void Interactable::rock(gameplay*) {
  removeComponent();
  if (c* player = find<c>()) player->interacting = false;
}

void Interactable::lockedDoor1(gameplay*) {
  soundHere(doorOpening);
  transform().rotate(Vec3(0, 90, 0));
  openWay();
  removeComponent();
  release();
}

void Interactable::backDoor(gameplay* level) {
  soundHere(doorOpening);
  // An absolute yaw: using the door again leaves it where it is.
  const Vec3 e = transform().eulerAngles();
  transform().setEulerAngles(Vec3(e.x, -120, e.z));
  openWay();
  const int number = level ? level->level : -1;
  // Level 4 ends at this door, so it freezes the scene here and clears below. On other levels the
  // component stays and the door can be used again.
  if (number == 4) {
    removeComponent();
    freeze();
  }
  release();
  if (number == 4) clear();
  if (number == 8) makeUsable(lGate);
}

// Ends the objective: freeze() stops the player and the clown at once, while clear() only starts
// the wait before the level is cleared.
void Interactable::steer(gameplay*) {
  soundHere(carStarting);
  removeComponent();
  freeze();
  release();
  clear();
}

void Interactable::carBody(gameplay*) {
  soundHere(fuel);
  removeComponent();
  if (c* player = find<c>()) player->interacting = false;
  freeze();
  clear();
}

// The whole lock is destroyed, so its component needs no separate removal. It does not clear the
// level itself; that happens when one of the two gates is used.
void Interactable::chainLock(gameplay*) {
  soundHere(chainBreaking);
  showBreakEffect();
  destroy(object());
  makeUsable(lGate);
  makeUsable(rGate);
  release();
}

void Interactable::mainGate(gameplay*) {
  soundHere(gateOpening);
  freeze();
  // The two gates turn opposite ways: -90 for the left one, 90 for the right.
  transform().rotate(Vec3(0, 0, object().name() == "MainGateLeft" ? -90.0f : 90.0f));
  openWay();
  clear();
  removeComponent();
  release();
}

void Interactable::phoneRoomDoor(gameplay*) {
  soundHere(doorOpening);
  transform().rotate(Vec3(0, 0, 90));
  openWay();
  if (SceneObject* phone = cellPhone.get()) {
    if (auto* source = phone->getComponent<audio::AudioSource>()) source->setEnabled(false);
    // Found by its type name as text, and only the first match is switched off. Sound, flicker and
    // light are tested separately, so a phone that lacks one still loses the others.
    if (Behaviour* flicker = firstBehaviourNamed(*phone, "lightning")) flicker->setEnabled(false);
    if (auto* light = phone->getComponentInChildren<render::Light>(true)) light->setEnabled(false);
  }
  removeComponent();
  release();
}

}  // namespace game
