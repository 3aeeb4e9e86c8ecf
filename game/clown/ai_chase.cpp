// aiBehaviour: the chase and its give-up, the catch, the search, the stun,
// the return to patrol and the reset after a second chance.
#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/queries.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/ui/joystick.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/level/interactable.hpp"
#include "game/level/objective_table.hpp"
#include "game/level/progress.hpp"
#include "game/player/fixed_touch_field.hpp"
#include "game/player/player_controller.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

namespace {
constexpr float kChaseSpeed = 3;
constexpr float kCatchRayLength = 100;
constexpr int32_t kEscapeReward = 50;
constexpr double kSearchStandSeconds = 4, kSearchMoveSeconds = 1, kStunSeconds = 5;
// A thrown or dropped object; slower is a resting one the clown walked into.
constexpr float kHitSpeed = 0.1f;

// The items objectives need are the pickables: the clown never destroys
// them, whatever hits it.
bool isQuestItem(const SceneObject& o) {
  auto* item = o.getComponent<Interactable>();
  return item && item->Type == Interactable::pickable;
}
}  // namespace

void aiBehaviour::enter(State s, State previous) {
  if (state == stunned) {
    previousState = s;  // the stun ends in it
    return;
  }
  state = s;
  previousState = previous;
}

void aiBehaviour::cancelReturn() {
  cancelInvoke("startPatrol");
  backToPatrol = false;
}

// Arrival in a chase or a search: at the agent's destination on the mesh (a
// noise on a table is searched from beside it), or at the end of the path
// when the destination cannot be reached.
bool aiBehaviour::arrived() const {
  if (!Nav) return true;
  if (!Nav->hasPath()) return !Nav->pathPending();
  const float stop = Nav->stoppingDistance;
  if (glm::distance(transform().position(), Nav->destination()) <= stop) return true;
  return Nav->pathStatus() == nav::PathStatus::Partial && !Nav->pathPending() &&
         Nav->remainingDistance() <= stop;
}

// Back toward the current pair: standing first, patrolling after `delay`.
void aiBehaviour::giveUp(double patrolDelay, bool reward) {
  if (reward) {
    backToPatrol = true;
    progress::add(ctx(), progress::kDiamonds, kEscapeReward);
  }
  state = standingIdle;
  invoke("startPatrol", patrolDelay);
  // The patrol goes on from the pair's first waypoint: the toggle of the
  // patrol work measures from the waypoint at `index`.
  mIndex = mIndexMin;
  walkTo(mIndexMin);
}

void aiBehaviour::alertWork() {
  c* pc = playerController();
  if (animator) animator->setBool("look", false);
  if (pc && !pc->hiding && Nav) Nav->setDestination(playerPosition());
  setMusic(clip2, true);
  if (Nav) {
    Nav->isStopped = false;
    if (!Nav->enabled()) Nav->setEnabled(true);
  }
  if (animator) animator->setBool("sit", false);
  if (Nav) {
    Nav->acceleration = kChaseSpeed;
    Nav->speed = kChaseSpeed;
  }
  const Vec3 here = transform().position();
  const bool atDestination =
      !Nav || glm::distance(here, Nav->destination()) <= Nav->stoppingDistance;
  if (atDestination) {
    if (pc && pc->hiding) {
      // Walked to where the player was last seen: gone. Once per return.
      if (!backToPatrol) giveUp(5.0, true);
      return;
    }
    const Vec3 to = playerPosition() - here;
    auto hit = physics::raycast(scene(), {here + transform().up(), to}, kCatchRayLength);
    if (hit && hit->object().tag() == "Player") state = Yelling;
    return;
  }
  if (glm::distance(here, playerPosition()) > visualRange) giveUp(2.0, false);
}

void aiBehaviour::yellingWork() {
  if (animator) animator->setBool("look", false);
  if (Nav && Nav->enabled()) {
    Nav->isStopped = true;
    Nav->setEnabled(false);
  }
  setActive(light, true);
  const Vec3 to = playerPosition() - transform().position();
  if (to.x != 0 || to.z != 0)
    transform().setEulerAngles({0, std::atan2(to.x, to.z) * kRadToDeg, 0});
  if (c* pc = playerController(); pc && !pc->playingCinematic) pc->failed = true;
  if (animator) animator->setBool("yell", true);
}

// ---------------------------------------------------------------------------
// The search

void aiBehaviour::startSearch(const Vec3& position) {
  if (state == Alert) return;
  // The alarm cinematic is already on its way to a chase.
  if (isRoutineRunning(mAlarm)) return;
  enter(standingIdle, Patrol);
  cancelReturn();
  mSearchTarget = position;
  // One search cinematic at a time: a newer noise moves the search there.
  if (!isRoutineRunning(mSearch)) mSearch = startRoutine("startSearch2", startSearch2(position));
  auto* field = find<FixedTouchField>();
  auto* stick = find<ui::Joystick>();
  if (field) field->resetC();
  if (stick) stick->resetControls();
  if ((!field || !stick) && !mNoControlsLogged) {
    mNoControlsLogged = true;
    warnf("{}: a search without {}; the clown searches all the same", object().path(),
          !field ? "a touch look field" : "an on-screen joystick");
  }
  showCinematic(true);
  say(laughClip);
}

Routine aiBehaviour::startSearch2(Vec3 position) {
  mSearchTarget = position;
  co_await seconds(kSearchStandSeconds);
  enter(searching, Patrol);
  searchPosition = mSearchTarget;
  if (Nav && !Nav->enabled()) Nav->setEnabled(true);
  if (Nav) Nav->setDestination(searchPosition);
  co_await seconds(kSearchMoveSeconds);
  showCinematic(false);
}

void aiBehaviour::searchingWork() {
  setMusic(clip2, true);
  if (animator) animator->setBool("look", false);
  if (Nav) {
    Nav->isStopped = false;
    Nav->acceleration = kChaseSpeed;
    Nav->speed = kChaseSpeed;
  }
  if (!detect) startRoutine("delayDetect", delayDetect());
  if (state != searching) return;  // the check just heard the player
  if (arrived() && !backToPatrol) {
    log("back to patrol");
    giveUp(3.0, true);
  }
}

// ---------------------------------------------------------------------------
// The stun

void aiBehaviour::onCollisionEnter(const physics::Collision& hit) {
  SceneObject* other = hit.object;
  if (!other || other->tag() != "interactable" || type != Clown) return;
  // The other's own speed just before the contact: what hit the clown, not
  // what the clown walked into.
  auto* own = object().getComponent<physics::RigidBody>();
  const Vec3 before = hit.relativeVelocity + (own ? own->velocity() : Vec3(0));
  if (!hit.body || glm::length(before) <= kHitSpeed) return;
  if (!isQuestItem(*other)) destroy(*other);
  if (state == stunned) {
    // A hit while stunned starts the one stun again.
    stopRoutine("stun");
    stunnedB = false;
    return;
  }
  previousState = state;
  state = stunned;
}

void aiBehaviour::stunnedWork() {
  if (stunnedB) return;
  stunnedB = true;
  if (Nav) Nav->isStopped = true;
  if (animator) animator->setBool("stunned", true);
  startRoutine("stun", stun());
}

Routine aiBehaviour::stun() {
  co_await seconds(kStunSeconds);
  stunnedB = false;
  if (animator) animator->setBool("stunned", false);
  state = previousState;
}

// ---------------------------------------------------------------------------
// Back to patrol, the punch, the second chance

void aiBehaviour::startPatrol() {
  backToPatrol = false;
  enter(Patrol, previousState);
}

void aiBehaviour::punch() {
  if (footSteps && punchClip) footSteps->playOneShot(punchClip);
}

void aiBehaviour::onSecondChance() {
  if (Nav) Nav->setEnabled(false);
  setActive(light, false);
  if (animator) animator->setBool("yell", false);
  state = standingIdle;
  const int stay =
      objectiveRules(progress::read(ctx(), progress::kLevelNo)).clownSecondChanceWaypoint;
  if (stay >= 0) {
    if (SceneObject* w = waypoint(stay)) placeClown(object(), w->transform().position());
    return;
  }
  SceneObject* a = waypoint(mIndexMin);
  SceneObject* b = waypoint(mIndexMax);
  if (a && b) {
    const Vec3 here = transform().position();
    const float da = glm::distance(here, a->transform().position());
    const float db = glm::distance(here, b->transform().position());
    placeClown(object(), (da > db ? a : b)->transform().position());
  }
  if (!backToPatrol) {
    backToPatrol = true;
    invoke("startPatrol", 2.0);
  }
  if (Nav) Nav->setEnabled(true);
  mIndex = mIndexMin;
  walkTo(mIndexMin);
}

}  // namespace game
