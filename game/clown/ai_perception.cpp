// aiBehaviour: the perception routine (sight and hearing, one check every
// detectionDelay seconds) and the sight alarm with its cinematic.
#include <algorithm>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/physics/queries.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/ui/joystick.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/player/fixed_touch_field.hpp"
#include "game/player/player_controller.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

namespace {
constexpr float kEyeRayLength = 100;
constexpr float kHalfCone = 60;      // degrees either side of the clown's forward
constexpr float kHearingStorey = 2;  // a player this much higher or lower is not heard
constexpr float kHeardSpeed = 0.1f;  // m/s: a player standing still makes no sound
constexpr double kAlarmStandSeconds = 4, kAlarmMoveSeconds = 1;

bool isPlayer(const physics::RayHit& hit) { return hit.object().tag() == "Player"; }

float degreesBetween(const Vec3& a, const Vec3& b) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la <= 0 || lb <= 0) return 0;
  return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)) * kRadToDeg;
}
}  // namespace

Routine aiBehaviour::delayDetect() {
  detect = true;
  perceive();
  co_await seconds(std::max(0.0f, detectionDelay));
  detect = false;
}

void aiBehaviour::perceive() {
  c* pc = playerController();
  SceneObject* p = player.get();
  if (!pc || !p) return;
  const Vec3 here = transform().position();
  const Vec3 there = p->transform().position();
  const Vec3 to = there - here;
  Perception seen;
  seen.time = time().time();
  seen.distance = glm::length(to);
  seen.angle = degreesBetween(transform().forward(), to);
  seen.heightDifference = there.y - here.y;
  seen.hiding = pc->hiding;
  seen.inRange = seen.distance < visualRange;
  seen.eye = here + transform().up();
  seen.rayEnd = seen.eye;
  if (!pc->hiding && seen.inRange) {
    // Sight: walls, closed doors and floors stop the ray before the player.
    if (auto hit = physics::raycast(scene(), {seen.eye, to}, kEyeRayLength)) {
      seen.rayEnd = hit->point;
      seen.rayHitPlayer = isPlayer(*hit);
      if (!seen.rayHitPlayer) seen.blockedBy = hit->object().name();
    }
    seen.seen = seen.rayHitPlayer && seen.angle < kHalfCone;
    mLast = seen;
    if (seen.seen) raiseAlarm();
    // Hearing, whether or not the player was seen: footsteps on the clown's
    // own storey, not crouched, not standing still.
    const float speed = pc->rb ? glm::length(pc->rb->velocity()) : 0.0f;
    mLast.heard = seen.distance < audioRange && std::abs(seen.heightDifference) < kHearingStorey &&
                  !playerCrouched() && speed > kHeardSpeed;
    if (mLast.heard) {
      cancelReturn();
      enter(Alert, state);
    }
    return;
  }
  mLast = seen;
}

// The player's crouched pose: the body's controller or the hands' (the shown
// hands model carries the crouch of the hiding pose).
bool aiBehaviour::playerCrouched() const {
  c* pc = playerController();
  if (!pc) return false;
  auto* body = pc->object().getComponent<anim::Animator>();
  if (body && body->isActiveAndEnabled() && body->isInState(0, "crouched")) return true;
  return pc->Anim && pc->Anim->isInState(0, "crouched");
}

// One alarm cinematic at a time: a second sighting while it runs changes
// nothing. A sighting during the search cinematic takes it over.
void aiBehaviour::raiseAlarm() {
  if (isRoutineRunning(mAlarm)) return;
  if (isRoutineRunning(mSearch)) stopRoutine(mSearch);
  mAlarm = startRoutine("becomeAlert", becomeAlert());
}

bool aiBehaviour::cinematicRunning() const {
  return isRoutineRunning(mAlarm) || isRoutineRunning(mSearch);
}

Routine aiBehaviour::becomeAlert() {
  enter(standingIdle, Patrol);
  cancelReturn();
  if (auto* field = find<FixedTouchField>()) field->resetC();
  if (auto* stick = find<ui::Joystick>()) stick->resetControls();
  showCinematic(true);
  say(laughClip);
  co_await seconds(kAlarmStandSeconds);
  enter(Alert, Patrol);
  if (Nav && !Nav->enabled()) Nav->setEnabled(true);
  co_await seconds(kAlarmMoveSeconds);
  showCinematic(false);
}

// The player's view and controls make way for the clown's camera, and come
// back; a player caught meanwhile keeps the capture's view.
void aiBehaviour::showCinematic(bool on) {
  c* pc = playerController();
  const bool captured = pc && (pc->failed || pc->playingCinematic);
  // One camera and one listener at a time: the one going off goes first.
  setActive(on ? playerCamera : cinematicCamera, false);
  setActive(on ? cinematicCamera : playerCamera, true);
  if (on || !captured) setActive(gameplayPanel, !on);
}

}  // namespace game
