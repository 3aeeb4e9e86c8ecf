#include "game/clown/ai_behaviour.hpp"

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/ui/image.hpp"
#include "game/level/objective_table.hpp"
#include "game/level/progress.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

void aiBehaviour::awake() {
  if (!animator) animator = Ref<anim::Animator>(object().getComponent<anim::Animator>());
}

void aiBehaviour::start() {
  if (music) clip1 = music->clip();
  if (!animator) animator = Ref<anim::Animator>(object().getComponent<anim::Animator>());
  if (SceneObject* p = findWithTag("Player")) player = Ref<SceneObject>(*p);
  patrolPoints = wayp;
  if (SceneObject* w = waypoint(mIndex); w && Nav) Nav->setDestination(w->transform().position());
}

SceneObject* aiBehaviour::waypoint(int i) const {
  return i >= 0 && i < static_cast<int>(patrolPoints.size())
             ? patrolPoints[static_cast<size_t>(i)].get()
             : nullptr;
}

void aiBehaviour::startPatrol() {
  backToPatrol = false;
  state = Patrol;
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
    Vec3 here = transform().position();
    float da = glm::distance(here, a->transform().position());
    float db = glm::distance(here, b->transform().position());
    placeClown(object(), (da > db ? a : b)->transform().position());
  }
  if (!backToPatrol) {
    backToPatrol = true;
    invoke("startPatrol", 2.0);
  }
  if (Nav) Nav->setEnabled(true);
  mIndex = mIndexMin;
  if (a && Nav) Nav->setDestination(a->transform().position());
}

void placeClown(SceneObject& clown, const Vec3& position) {
  auto* agent = clown.getComponent<nav::NavAgent>();
  auto* world = clown.scene().findSystem<nav::NavWorld>();
  if (agent && agent->isActiveAndEnabled() && world && world->hasMesh() && agent->warp(position))
    return;
  clown.transform().setPosition(position);
}

void aiBehaviour::bind(ClassBuilder<aiBehaviour>& b) {
  registerEnum<State>("aiBehaviour.State", {{"standingIdle", standingIdle},
                                            {"Patrol", Patrol},
                                            {"Alert", Alert},
                                            {"Yelling", Yelling},
                                            {"stunned", stunned},
                                            {"searching", searching}});
  registerEnum<aiType>("aiBehaviour.aiType", {{"Clown", Clown}});
  b.field("state", &aiBehaviour::state)
      .field("previousState", &aiBehaviour::previousState)
      .field("type", &aiBehaviour::type)
      .field("Nav", &aiBehaviour::Nav)
      .field("wayp", &aiBehaviour::wayp)
      .field("visualRange", &aiBehaviour::visualRange)
      .field("audioRange", &aiBehaviour::audioRange)
      .field("detectionDelay", &aiBehaviour::detectionDelay)
      .field("light", &aiBehaviour::light)
      .field("music", &aiBehaviour::music)
      .field("clip2", &aiBehaviour::clip2)
      .field("punchClip", &aiBehaviour::punchClip)
      .field("steps", &aiBehaviour::steps)
      .field("footSteps", &aiBehaviour::footSteps)
      .field("waypointCheckPos", &aiBehaviour::waypointCheckPos)
      .field("threatLevel", &aiBehaviour::threatLevel)
      .field("playerCamera", &aiBehaviour::playerCamera)
      .field("cinematicCamera", &aiBehaviour::cinematicCamera)
      .field("gameplayPanel", &aiBehaviour::gameplayPanel);
  b.method("startPatrol", &aiBehaviour::startPatrol)
      .method("onSecondChance", &aiBehaviour::onSecondChance);
}
GH_REGISTER_COMPONENT(aiBehaviour);

}  // namespace game
