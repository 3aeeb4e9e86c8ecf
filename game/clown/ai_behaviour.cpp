// aiBehaviour: start-up, the frame tick and its state dispatch, registration.
#include "game/clown/ai_behaviour.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/level/objective_table.hpp"
#include "game/level/progress.hpp"
#include "game/player/player_controller.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

namespace {
// Four pairs of two. With fewer entries, or with an empty one among them, the clown does not
// patrol.
constexpr size_t kWaypointsNeeded = 8;
}

void aiBehaviour::awake() {
  if (!animator) animator = Ref<anim::Animator>(object().getComponent<anim::Animator>());
}

void aiBehaviour::start() {
  // Taken before setMusic() can put another clip on the source, which would leave no record of the
  // scene's own music.
  if (music) clip1 = music->clip();
  // A second try, for an Animator that was not there yet at awake().
  if (!animator) animator = Ref<anim::Animator>(object().getComponent<anim::Animator>());
  if (SceneObject* p = findWithTag("Player")) {
    player = Ref<SceneObject>(*p);
    mPlayerC = Ref<c>(p->getComponent<c>());
  }
  // Has to come before checkWaypoints(), which examines patrolPoints and not wayp.
  patrolPoints = wayp;
  // The agent's count may already be above zero, so stuckEvents() reports the difference from this
  // value.
  if (Nav) mStuckBefore = Nav->stuckCount();
  // Runs before the first walkTo(), so mCanPatrol and mWaypointOnMesh are settled by the time the
  // clown is sent anywhere.
  checkWaypoints();
  if (objectiveRules(progress::read(ctx(), progress::kLevelNo)).clownChangesPair)
    startRoutine("checkWaypoint", checkWaypoint());
  walkTo(mIndex);
  // The state at the end of start() is taken as already entered, so a clown that starts out
  // Yelling does not play its yell on the first tick.
  mTickState = state;
}

// Bad scene data is told once, naming the clown; the clown then stands
// rather than walking somewhere it cannot go.
void aiBehaviour::checkWaypoints() {
  // Each waypoint counts as on the mesh until the search below fails, so an early return leaves
  // them all marked true.
  mWaypointOnMesh.assign(patrolPoints.size(), true);
  size_t present = 0;
  for (auto& w : patrolPoints) present += w ? 1 : 0;
  // Six waypoints, all set, fail the first test. Eight with one empty give present = 7 and fail
  // the second. Ten that are all set pass.
  if (patrolPoints.size() < kWaypointsNeeded || present < patrolPoints.size()) {
    warnf("{}: {} of the {} waypoints of the four patrol pairs are set; the clown stands",
          object().path(), present, kWaypointsNeeded);
    mCanPatrol = false;
    // The loop below dereferences each waypoint without a test, so it must not be reached with an
    // empty one.
    return;
  }
  auto* world = object().scene().findSystem<nav::NavWorld>();
  const nav::NavMesh* mesh = world ? world->mesh() : nullptr;
  if (!mesh) return;  // no mesh at all: the agent says so itself
  for (size_t i = 0; i < patrolPoints.size(); ++i) {
    const Vec3 at = patrolPoints[i]->transform().position();
    // The search covers a box around the waypoint, so one placed slightly above or beside the
    // surface still passes.
    if (mesh->nearestPointInBox(at, nav::kDefaultSearchExtents).found) continue;
    mWaypointOnMesh[i] = false;
    warnf(
        "{}: waypoint {} ('{}') at ({:.1f}, {:.1f}, {:.1f}) is off the navigation mesh; the "
        "clown stands instead of walking there",
        object().path(), i, patrolPoints[i]->path(), at.x, at.y, at.z);
  }
}

// Null stands for an index out of range, negative ones included, as well as for an empty entry, so
// callers have to test the result.
SceneObject* aiBehaviour::waypoint(int i) const {
  return i >= 0 && i < static_cast<int>(patrolPoints.size())
             ? patrolPoints[static_cast<size_t>(i)].get()
             : nullptr;
}

c* aiBehaviour::playerController() const { return mPlayerC.get(); }

// Without a player this is the clown's own position. The distance then comes out as 0 and
// threatMeter() treats the player as being right beside it.
Vec3 aiBehaviour::playerPosition() const {
  SceneObject* p = player.get();
  return p ? p->transform().position() : transform().position();
}

// Moves the clown through its agent when that is active and a mesh is there. Otherwise, or when
// warp() refuses the position, the transform is set directly, so the clown is moved in either
// case.
void placeClown(SceneObject& clown, const Vec3& position) {
  auto* agent = clown.getComponent<nav::NavAgent>();
  auto* world = clown.scene().findSystem<nav::NavWorld>();
  if (agent && agent->isActiveAndEnabled() && world && world->hasMesh() && agent->warp(position))
    return;
  clown.transform().setPosition(position);
}

float aiBehaviour::agentSpeed() const { return Nav ? glm::length(Nav->velocity()) : 0.0f; }

int aiBehaviour::stuckEvents() const { return Nav ? Nav->stuckCount() - mStuckBefore : 0; }

// ---------------------------------------------------------------------------
// The frame tick

void aiBehaviour::update() {
  threatMeter();
  footstepChain();
  if (type == Clown) stateWork();
  if (animator) animator->setFloat("speed", agentSpeed());
  // The comparison comes after stateWork(), so it catches changes made in this tick as well as
  // those made by calls between ticks. Only the end points are seen: Patrol to Alert to Yelling
  // between two comparisons is reported as Patrol to Yelling.
  if (state != mTickState) enteredState(mTickState);
  mTickState = state;
  watchUnreachable();
  drawDebug();
}

void aiBehaviour::threatMeter() {
  if (!threatLevel) return;
  const float d = glm::distance(transform().position(), playerPosition());
  // At d = 0 the quotient is infinite and clamps to 1.
  const float near = d > 0 ? std::clamp(std::abs(10.0f / d), 0.0f, 1.0f) : 1.0f;
  // The calm states use the lower half of the meter and the alarmed ones the upper half. In
  // Yelling and stunned the last fill is left as it was.
  if (state == standingIdle || state == Patrol) {
    threatLevel->fillAmount = near * 0.5f;
  } else if (state == Alert || state == searching) {
    threatLevel->fillAmount = std::clamp(near * 0.5f + 0.5f, 0.0f, 1.0f);
  }
}

void aiBehaviour::footstepChain() {
  const float v = agentSpeed();
  // The playing flag makes each branch run once per change between walking and standing. A speed
  // of exactly 0.2 counts as standing.
  if (v > 0.2f && !playing) {
    playing = true;
    playStepSfx();
  } else if (v <= 0.2f && playing) {
    playing = false;
    // Cancels by name a step sound that is still scheduled, which would otherwise be heard after
    // the clown has stopped.
    cancelInvoke("playStepSfx");
  }
}

void aiBehaviour::stateWork() {
  // There is no default case, so a new State needs an entry here to do any work, and one in bind()
  // to be known by name.
  switch (state) {
    case standingIdle: idleWork(); break;
    case Patrol: patrolWork(); break;
    case Alert: alertWork(); break;
    case Yelling: yellingWork(); break;
    case stunned: stunnedWork(); break;
    case searching: searchingWork(); break;
  }
}

// What changes with a state besides its own work: the voice.
void aiBehaviour::enteredState(State from) {
  if (state == Yelling && from != Yelling) say(yellClip);
  // Switching between Patrol and searching keeps the flag, so the same unreachable goal is not
  // reported again. Any other state resets it.
  if (state != Patrol && state != searching) mUnreachableWarned = false;
}

void aiBehaviour::say(const AssetRef<audio::AudioClip>& clip) {
  if (voice && clip) voice->playOneShot(clip);
}

void aiBehaviour::setMusic(const AssetRef<audio::AudioClip>& clip, bool play) {
  // The current clip is left untouched whatever play says, so a repeated call does not restart the
  // music, and passing false with that clip does not stop it.
  if (!music || music->clip() == clip) return;
  music->setClip(clip);
  if (play) {
    music->play();
  } else {
    music->stop();
  }
}

// ---------------------------------------------------------------------------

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
      .field("gameplayPanel", &aiBehaviour::gameplayPanel)
      .field("voice", &aiBehaviour::voice)
      .field("laughClip", &aiBehaviour::laughClip)
      .field("yellClip", &aiBehaviour::yellClip)
      .field("debugText", &aiBehaviour::debugText);
  // The string for playStepSfx is also the one footstepChain() passes to cancelInvoke(), so the
  // two have to be renamed together.
  b.method("delayDetect", &aiBehaviour::delayDetect)
      .method("becomeAlert", &aiBehaviour::becomeAlert)
      .method("checkWaypoint", &aiBehaviour::checkWaypoint)
      .method("stun", &aiBehaviour::stun)
      .method("playStepSfx", &aiBehaviour::playStepSfx)
      .method("startPatrol", &aiBehaviour::startPatrol)
      .method("punch", &aiBehaviour::punch)
      .method("onSecondChance", &aiBehaviour::onSecondChance);
}
GH_REGISTER_COMPONENT(aiBehaviour);

}  // namespace game
