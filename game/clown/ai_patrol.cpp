// aiBehaviour: standing idle, the patrol, the choice of patrol pair by the
// player's zone, the footsteps and the doors the clown opens.
#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/physics/collider.hpp"
#include "game/clown/ai_behaviour.hpp"

namespace game {

using namespace engine;

void aiBehaviour::idleWork() {
  if (Nav) Nav->isStopped = true;
  if (music) music->stop();
  if (animator) animator->setBool("look", true);
  if (!detect) startRoutine("delayDetect", delayDetect());
}

void aiBehaviour::patrolWork() {
  if (animator) animator->setBool("look", false);
  setMusic(clip1, false);
  if (Nav) {
    Nav->isStopped = false;
    if (!Nav->enabled()) {
      Nav->setEnabled(true);
      walkTo(mIndex);  // an agent comes back without a path
    }
    if (Nav->acceleration != 2) {
      Nav->acceleration = 2;
      Nav->speed = 2;
    }
    SceneObject* target = waypoint(mIndex);
    if (target && mCanPatrol &&
        glm::distance(transform().position(), target->transform().position()) <
            Nav->stoppingDistance) {
      mIndex = mIndex == mIndexMax ? mIndexMin : mIndexMax;
      walkTo(mIndex);
    } else if (!Nav->hasPath() && !Nav->pathPending()) {
      // Put somewhere without a path (moved by code, its plan dropped): it
      // takes up its target again, once until it has a path.
      if (!mRetook) walkTo(mIndex);
      mRetook = true;
    } else {
      mRetook = false;
    }
  }
  if (!detect) startRoutine("delayDetect", delayDetect());
}

void aiBehaviour::walkTo(int i) {
  SceneObject* w = waypoint(i);
  if (!w || !Nav || !mCanPatrol) return;
  if (i < static_cast<int>(mWaypointOnMesh.size()) && !mWaypointOnMesh[static_cast<size_t>(i)]) {
    Nav->resetPath();  // told at start-up: it stands
    return;
  }
  Nav->setDestination(w->transform().position());
}

// A destination of the level's own data (a waypoint, a noise) that the mesh
// cannot reach is told once; the clown stands at the nearest point it can
// reach. A chase of a player out of reach is play, not bad data.
void aiBehaviour::watchUnreachable() {
  if (!Nav || (state != Patrol && state != searching)) return;
  if (Nav->pathPending() || !Nav->hasPath()) return;
  if (Nav->pathStatus() != nav::PathStatus::Partial) {
    mUnreachableWarned = false;
    return;
  }
  if (mUnreachableWarned) return;
  mUnreachableWarned = true;
  const Vec3 to = Nav->destination();
  warnf(
      "{}: cannot reach ({:.1f}, {:.1f}, {:.1f}) on the navigation mesh; it stands at the "
      "nearest point it can reach",
      object().path(), to.x, to.y, to.z);
}

// The patrol pair follows the player's zone every 5 seconds. It checks for as
// long as the level runs: a chase or a search in between pauses the choice, it
// does not end it.
Routine aiBehaviour::checkWaypoint() {
  for (;;) {
    co_await seconds(5);
    if (state == Patrol) choosePair();
  }
}

void aiBehaviour::choosePair() {
  const Vec3 p = playerPosition();
  if (p.y > 3) {
    mIndexMin = 2, mIndexMax = 3;
    return;
  }
  if (waypointCheckPos.size() < 3) return;
  auto distanceTo = [&](int i) {
    SceneObject* o = waypointCheckPos[static_cast<size_t>(i)].get();
    return o ? glm::distance(p, o->transform().position()) : 1e30f;
  };
  const float d0 = distanceTo(0), d1 = distanceTo(1), d2 = distanceTo(2);
  // The nearest check point wins; a tie goes to the higher-numbered one.
  if (d0 < d1) {
    if (d0 < d2) {
      mIndexMin = 0, mIndexMax = 1;
    } else {
      mIndexMin = 6, mIndexMax = 7;
    }
  } else if (d1 < d2) {
    mIndexMin = 4, mIndexMax = 5;
  } else {
    mIndexMin = 6, mIndexMax = 7;
  }
}

void aiBehaviour::playStepSfx() {
  const float v = agentSpeed();
  const bool running = v > 1;
  const size_t pick = running ? 2 : 0;
  const float s = running ? 1.1f * v : v;
  if (footSteps && pick < steps.size() && steps[pick]) {
    footSteps->setClip(steps[pick]);
    footSteps->play();
  }
  // Walking steps (up to 1 m/s) come once a second, running ones faster.
  invoke("playStepSfx", s > 0 ? std::clamp(1.0 / s, 0.0, 1.0) : 1.0);
}

// Walking into a "door" volume opens the door it belongs to (for good).
void aiBehaviour::onTriggerEnter(physics::Collider& other) {
  SceneObject& o = other.object();
  if (o.name() != "door") return;
  SceneObject* root = &o;
  while (root->parent()) root = root->parent();
  if (auto* doorAnim = root->getComponent<anim::Animator>()) doorAnim->setBool("open", true);
}

}  // namespace game
