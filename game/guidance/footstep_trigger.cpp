/*
 * Takes one print from hidden to settled, faded in and finally faded out. awake hides the renderer
 * and start schedules checkPos, which keeps putting itself off until the trigger callbacks leave
 * set true, then places the print and starts the fade in. fadeAway ends the print on request from
 * outside. The code that makes a print has to fill in index and lookAtPosition before the first
 * checkPos, which takes the heading and the stagger from them.
 */
#include "game/guidance/footstep_trigger.hpp"

#include <cmath>

#include "engine/physics/collider.hpp"
#include "engine/physics/queries.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"

namespace game {

using namespace engine;

namespace {
constexpr float kRayLength = 10;
constexpr float kAboveGround = 0.1f;
constexpr double kFirstCheck = 0.1, kRecheck = 1.0;
constexpr float kFadeIn = 0.35f, kFadeOut = 0.6f;
// Prints further down the trail appear a little later, so the trail runs out
// from the player toward the target.
constexpr float kStagger = 0.03f, kMaxStagger = 1.2f;

bool isFloor(const physics::Collider& c) { return c.object().compareTag("floor"); }
}  // namespace

render::Renderer* footstepTrigger::print() const {
  return object().getComponent<render::Renderer>();
}

// Hidden from the moment it is made: never a frame of it in mid-air.
void footstepTrigger::awake() {
  if (auto* r = print()) r->setEnabled(false);
}

void footstepTrigger::start() { invoke("checkPos", kFirstCheck); }

void footstepTrigger::onTriggerEnter(physics::Collider& other) {
  if (isFloor(other)) set = false;
}

// Repeats while the overlap lasts, so at the default heightOffset of 0.1 a climb of 0.35 takes
// four calls; the exit callback then lets checkPos go on.
void footstepTrigger::onTriggerStay(physics::Collider& other) {
  if (!isFloor(other)) return;
  Vec3 p = transform().position();
  p.y += heightOffset;
  transform().setPosition(p);
}

void footstepTrigger::onTriggerExit(physics::Collider& other) {
  if (isFloor(other)) set = true;
}

void footstepTrigger::checkPos() {
  if (!set) {
    invoke("checkPos", kRecheck);
    return;
  }
  Transform& t = transform();
  const Vec3 at = t.position();
  // Only the height of the hit is used: ground at y = 2 puts the print at 2.1 with x and z
  // unchanged. On a miss the print keeps its height and is still turned and shown.
  if (auto hit = physics::raycast(scene(), {at, -t.up()}, kRayLength, ground,
                                  physics::QueryTriggers::Ignore))
    t.setPosition({at.x, hit->point.y + kAboveGround, at.z});
  // Face the corner along the floor: a print lies flat even on a stair. At the
  // corner itself it keeps the heading of its segment.
  Vec3 toCorner = lookAtPosition - t.position();
  toCorner.y = 0;
  if (glm::dot(toCorner, toCorner) > 1e-4f)
    t.setRotation(quatFromEuler({0, glm::degrees(std::atan2(toCorner.x, toCorner.z)), 0}));
  mSettled = true;
  if (auto* r = print()) {
    r->setEnabled(true);
    // The fade may wait for its stagger first, and the renderer is already on, so without this the
    // print would show at its material's own alpha until then.
    setBrightness(0);
    startRoutine(fade(0, 1, kFadeIn, false));
  }
}

void footstepTrigger::fadeAway() {
  if (mFadingOut) return;
  mFadingOut = true;
  // A print that has not settled is still hidden, so there is nothing to fade and it goes at once.
  if (!mSettled || !print()) {
    destroy(object());
    return;
  }
  // A fade in that is still waiting or running would write the same alpha and fight the fade out.
  stopAllRoutines();
  startRoutine(fade(1, 0, kFadeOut, true));
}

void footstepTrigger::setBrightness(float level) {
  render::Renderer* r = print();
  if (!r) return;
  render::Material& m = r->material();
  Color c = m.baseColor();
  c.a = opacity * level;
  m.setColor(render::Material::kColor, c);
}

Routine footstepTrigger::fade(float from, float to, float seconds, bool destroyAfter) {
  if (!destroyAfter) {
    // Print 0 starts at once, print 10 waits 0.3 s, and from print 40 on the wait stays at 1.2 s.
    const float wait = std::min(kMaxStagger, kStagger * static_cast<float>(index));
    if (wait > 0) co_await engine::seconds(wait);
  }
  for (float t = 0; t < seconds; t += time().deltaTime()) {
    setBrightness(from + (to - from) * (t / seconds));
    co_await nextFrame();
  }
  // The loop ends once t reaches seconds, without drawing that step, so the exact end level is set
  // here.
  setBrightness(to);
  if (destroyAfter) destroy(object());
}

void footstepTrigger::bind(ClassBuilder<footstepTrigger>& b) {
  b.field("set", &footstepTrigger::set)
      .field("index", &footstepTrigger::index)
      .field("lookAtPosition", &footstepTrigger::lookAtPosition)
      .field("heightOffset", &footstepTrigger::heightOffset)
      .field("ground", &footstepTrigger::ground)
      .field("opacity", &footstepTrigger::opacity);
  b.method("checkPos", &footstepTrigger::checkPos).method("fadeAway", &footstepTrigger::fadeAway);
}
GH_REGISTER_COMPONENT(footstepTrigger);

}  // namespace game
