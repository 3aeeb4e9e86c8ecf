#include "game/guidance/foot_step_instantiator.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/nav/nav_world.hpp"
#include "game/guidance/foot_step_target.hpp"
#include "game/guidance/footstep_trigger.hpp"
#include "game/level/gameplay.hpp"
#include "game/level/objective_table.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

Ref<footStepInstantiator> footStepInstantiator::instance;

namespace {
constexpr float kAbovePath = 1.5f;
// A stretch shorter than this share of a step along the floor is the start
// put onto the mesh (or a kink in a doorway): it gets no print of its own.
constexpr float kShortestStretch = 0.25f;
// The player reaching a print lets it fade (metres along the floor, and up).
constexpr float kReachedRadius = 0.6f, kReachedHeight = 1.2f;
}  // namespace

void footStepInstantiator::start() {
  if (!instance) instance = Ref<footStepInstantiator>(*this);
}

void footStepInstantiator::onDestroy() {
  if (instance.get() == this) instance.reset();
}

void footStepInstantiator::instantiate() {
  // Markers go at the end of the frame; the search below still finds them.
  std::vector<footStepTarget*> markers = findAll<footStepTarget>();
  for (footStepTarget* m : markers) destroy(*m);
  if (!markers.empty()) target = Ref<SceneObject>(markers.front()->object());

  SceneObject* goal = target.get();
  if (gameplay* level = find<gameplay>();
      level && objectiveRules(level->level).guideBlocksTheWayBack && goal &&
      goal->name() != "glass" && goal->name() != "rock") {
    setActive(block, true);
    startRoutine("disableBlock");
  }
  instantiated = true;
  footsteps.clear();
  if (!goal) {
    log("Footsteps: nothing is marked to lead to");
    points.clear();
    return;
  }

  const Vec3 from = transform().position();
  if (auto* nav = scene().findSystem<nav::NavWorld>())
    nav->calculatePath(from, goal->transform().position(), path);
  else
    path = {};
  if (!path.found()) {
    logf("Footsteps: no way to {} from ({:.1f}, {:.1f}, {:.1f}) ({})", goal->path(), from.x, from.y,
         from.z, nav::pathStatusName(path.status));
    points.clear();
    return;
  }
  points = path.corners;
  clearTrail();
  startPosition = from;
  int k = 0;
  for (const Vec3& corner : points) {
    layStretch(corner, k);
    startPosition = corner;
  }
}

// One stretch of the trail, from startPosition to `corner`: the stretch gets
// as many prints as a step-by-step count would give (h - 1 rounded up, h in
// steps), at least one, spread evenly so that the last lies on the corner.
void footStepInstantiator::layStretch(const Vec3& corner, int& k) {
  const Vec3 v = corner - startPosition;
  const float flat = std::hypot(v.x, v.z);
  if (stepSize <= 0 || flat < kShortestStretch * stepSize) return;
  const float h = glm::length(v) / stepSize;
  const int n = std::max(1, static_cast<int>(std::ceil(h - 1 - 1e-4f)));
  const Quat heading = quatFromEuler({0, glm::degrees(std::atan2(v.x, v.z)), 0});
  for (int j = 0; j < n; ++j) {
    const SceneObject* templ = (j % 2 == 0 ? step1 : step2).get();
    if (!templ) continue;
    const float t = static_cast<float>(j + 1) / static_cast<float>(n);
    placePrint(*templ, startPosition + v * t + Vec3(0, kAbovePath, 0), heading, corner, k++);
  }
}

void footStepInstantiator::placePrint(const SceneObject& templ, const Vec3& at, const Quat& turn,
                                      const Vec3& corner, int k) {
  SceneObject& print = scene().instantiate(templ, trailParent.get());
  print.transform().setPositionAndRotation(at, turn);
  if (auto* trigger = print.getComponent<footstepTrigger>()) {
    trigger->index = k;
    trigger->lookAtPosition = corner;
  }
  print.setActive(true);
  footsteps.emplace_back(print);
  mTrail.emplace_back(print);
}

void footStepInstantiator::clearTrail() {
  for (const Object& o : mTrail)
    if (SceneObject* p = o.get()) destroy(*p);
  mTrail.clear();
}

std::vector<SceneObject*> footStepInstantiator::trail() const {
  std::vector<SceneObject*> out;
  for (const Object& o : mTrail)
    if (SceneObject* p = o.get(); p && !p->destroyPending()) out.push_back(p);
  return out;
}

void footStepInstantiator::update() {
  if (mTrail.empty()) return;
  const Vec3 me = transform().position();
  size_t live = 0;
  for (const Object& o : mTrail) {
    SceneObject* p = o.get();
    if (!p) continue;
    ++live;
    auto* print = p->getComponent<footstepTrigger>();
    if (!print || !print->settled() || print->fading()) continue;
    const Vec3 d = p->transform().position() - me;
    if (std::abs(d.y) < kReachedHeight && d.x * d.x + d.z * d.z < kReachedRadius * kReachedRadius)
      print->fadeAway();
  }
  if (live == 0) mTrail.clear();
}

void footStepInstantiator::destroyFootsteps() {
  instantiated = false;
  if (!footsteps.empty()) footsteps = {};
}

void footStepInstantiator::destroyOnTrigger(int) {}

Routine footStepInstantiator::disableBlock() {
  co_await seconds(1);
  setActive(block, false);
}

void footStepInstantiator::bind(ClassBuilder<footStepInstantiator>& b) {
  b.field("target", &footStepInstantiator::target)
      .field("step1", &footStepInstantiator::step1)
      .field("step2", &footStepInstantiator::step2)
      .field("stepSize", &footStepInstantiator::stepSize)
      .field("footstepTargets", &footStepInstantiator::footstepTargets)
      .field("block", &footStepInstantiator::block)
      .field("trailParent", &footStepInstantiator::trailParent);
  b.method("instantiate", &footStepInstantiator::instantiate)
      .method("destroyFootsteps", &footStepInstantiator::destroyFootsteps)
      .method("destroyOnTrigger", &footStepInstantiator::destroyOnTrigger)
      .method("disableBlock", &footStepInstantiator::disableBlock);
}
GH_REGISTER_COMPONENT(footStepInstantiator);

}  // namespace game
