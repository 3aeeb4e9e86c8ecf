// NavWorld's agent step (frame step 5): follow moves made by code, set each
// agent's top speed for braking, run the crowd, then read back the path,
// watch for stuck agents and move and turn the objects.
#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/nav/internal/crowd.hpp"
#include "engine/nav/internal/detour_mesh.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_world.hpp"

namespace engine::nav {

namespace {

// The crowd integrates with simple steps: long frames are cut into these.
constexpr float kMaxSubstep = 1.0f / 30.0f;
constexpr int kMaxSubsteps = 8;
// A code move farther than this from where the mesh walk ends is a jump.
constexpr float kFollowTolerance = 0.1f;
constexpr float kStuckBucketSeconds = 0.25f;
constexpr float kStuckProgressShare = 0.1f;
// Below this speed an agent does not turn (no spinning on the spot).
constexpr float kTurnMinSpeed = 0.1f;
// Braking aims this far inside the stopping distance, so an agent at rest is
// strictly closer than the stopping distance (what arrival checks ask).
constexpr float kArrivalMargin = 0.05f;

bool isPending(unsigned char targetState) {
  return targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Brings bad scene values back into range, once, with a line naming the object.
void checkFields(NavAgent& a) {
  auto fix = [&](float& field, float value, const char* name, const char* rule) {
    warnf("nav: NavAgent on '{}': {} {} is not {}; using {}", a.object().path(), name, field, rule,
          value);
    field = value;
  };
  auto atLeast = [&](float& f, float min, float def, const char* name, const char* rule) {
    if (!(f >= min) || !std::isfinite(f)) fix(f, def, name, rule);
  };
  atLeast(a.speed, 0, 0, "speed", ">= 0");
  atLeast(a.acceleration, 0, 0, "acceleration", ">= 0");
  atLeast(a.angularSpeed, 0, 0, "angularSpeed", ">= 0");
  atLeast(a.stoppingDistance, 0, 0, "stoppingDistance", ">= 0");
  atLeast(a.height, 0.01f, 2.0f, "height", "> 0");
  if (!std::isfinite(a.baseOffset)) fix(a.baseOffset, 0, "baseOffset", "finite");
  if (!(a.radius >= 0.01f && a.radius <= kMaxAgentRadius))
    fix(a.radius, std::isfinite(a.radius) ? std::clamp(a.radius, 0.01f, kMaxAgentRadius) : 0.5f,
        "radius", "within 0.01..2");
}

}  // namespace

void NavWorld::lateStep(float dt, float /*unscaledDt*/) {
  if (!mMesh || !mCrowd) return;
  dtCrowd& crowd = *mCrowd->crowd;

  for (NavAgent* a : mAgents) {
    checkFields(*a);
    if (a->mCrowdIndex < 0) {
      // Off the mesh: try again once code has moved the object.
      if (a->transform().position() != a->mLastPlaceTry)
        place(*a, a->transform().position() - Vec3(0, a->baseOffset, 0), true);
      if (a->mCrowdIndex < 0) continue;
    }
    syncExternalMove(*a);
    if (a->mCrowdIndex < 0) continue;
    if (a->mNeedsPlan && a->mHasDestination) plan(*a);

    // Top speed this step: braking toward the stopping distance, or standing.
    float cap = a->speed;
    const float left = a->mRemaining - std::max(0.0f, a->stoppingDistance - kArrivalMargin);
    if (!a->mHasDestination || a->isStopped) {
      cap = 0;
    } else if (!a->mPending) {
      if (a->autoBraking) {
        cap = std::min(cap, std::sqrt(2.0f * a->acceleration * std::max(0.0f, left)));
      } else if (left <= 0) {
        cap = 0;
        dtVset(crowd.getEditableAgent(a->mCrowdIndex)->vel, 0, 0, 0);  // stop dead
      }
    }
    a->mSpeedCap = cap;
    dtCrowdAgentParams p = crowd.getAgent(a->mCrowdIndex)->params;
    p.radius = a->radius;
    p.height = a->height;
    p.maxAcceleration = a->acceleration;
    p.maxSpeed = cap;
    p.collisionQueryRange = a->radius * 12.0f;
    p.pathOptimizationRange = a->radius * 30.0f;
    crowd.updateAgentParameters(a->mCrowdIndex, &p);
  }

  // Time scale 0: everyone stands still (moves by code were followed above).
  if (dt <= 0) return;

  const int steps = std::clamp(static_cast<int>(std::ceil(dt / kMaxSubstep)), 1, kMaxSubsteps);
  const float sub = dt / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) crowd.update(sub, nullptr);

  for (NavAgent* agent : mAgents) {
    NavAgent& a = *agent;
    if (a.mCrowdIndex < 0) continue;
    readBack(a);
    if (a.mCrowdIndex < 0) continue;
    const Vec3 velocityBefore = a.mVelocity;
    a.mVelocity = vec3(crowd.getAgent(a.mCrowdIndex)->vel);
    detectStuck(a, dt, velocityBefore);
    writeTransform(a, dt);
  }
}

void NavWorld::syncExternalMove(NavAgent& a) {
  Transform& t = a.transform();
  const Vec3 now = t.position();
  if (!isFinite(now)) {
    warnf(
        "nav: NavAgent on '{}': its position is not finite; put back at ({:.2f}, {:.2f}, "
        "{:.2f})",
        a.object().path(), a.mWritten.x, a.mWritten.y, a.mWritten.z);
    t.setPosition(a.mWritten);
    return;
  }
  if (glm::distance(now, a.mWritten) < 1e-4f) return;

  // Moved by code since the last step: follow along the mesh when it is a
  // walk's worth, else snap to the mesh at the new place and plan again.
  const Vec3 target = now - Vec3(0, a.baseOffset, 0);
  dtCrowdAgent* ag = mCrowd->crowd->getEditableAgent(a.mCrowdIndex);
  NavMesh::Impl& m = mMesh->impl();
  if (ag->corridor.getPathCount() > 0 &&
      ag->corridor.movePosition(fp(target), m.query, &m.agentFilter)) {
    const Vec3 reached = vec3(ag->corridor.getPos());
    const float sideways = glm::length(Vec2(reached.x - target.x, reached.z - target.z));
    if (sideways < kFollowTolerance && std::abs(reached.y - target.y) < a.height) {
      dtVcopy(ag->npos, fp(reached));
      a.mWritten = now;
      return;
    }
    // The walk stopped short: put the corridor back before snapping.
    ag->corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
  }
  place(a, target, true);
}

void NavWorld::readBack(NavAgent& a) {
  const dtCrowdAgent* ag = mCrowd->crowd->getAgent(a.mCrowdIndex);
  if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
    // The mesh under it went away and none is near: off until moved back.
    unplace(a);
    a.mPlaceLogged = false;
    place(a, a.transform().position() - Vec3(0, a.baseOffset, 0), true);
    return;
  }
  a.mCorners.clear();
  a.mRemaining = 0;
  if (!a.mHasDestination) return;

  if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
    warnf(
        "nav: NavAgent on '{}': no path could be planned to ({:.2f}, {:.2f}, {:.2f}); the "
        "destination is dropped",
        a.object().path(), a.mDestination.x, a.mDestination.y, a.mDestination.z);
    a.mHasDestination = false;
    a.mPending = false;
    a.mStatus = PathStatus::Partial;
    mCrowd->crowd->resetMoveTarget(a.mCrowdIndex);
    return;
  }
  if (a.mPending && !isPending(ag->targetState)) a.mPending = false;

  // The straight path along the corridor, from the agent to the corridor's end.
  NavMesh::Impl& m = mMesh->impl();
  const dtPathCorridor& corridor = ag->corridor;
  int count = 0;
  m.query->findStraightPath(ag->npos, corridor.getTarget(), corridor.getPath(),
                            corridor.getPathCount(), m.cornerVerts.data(), nullptr, nullptr, &count,
                            kMaxCorners);
  for (int i = 0; i < count; ++i) {
    a.mCorners.push_back(vec3(&m.cornerVerts[static_cast<size_t>(i) * 3]));
    if (i > 0) a.mRemaining += glm::distance(a.mCorners[i - 1], a.mCorners[i]);
  }
  if (!a.mPending)
    a.mStatus =
        corridor.getLastPoly() == ag->targetRef ? PathStatus::Complete : PathStatus::Partial;
}

void NavAgent::resetStuckWindow() {
  mExpected.fill(0);
  mProgress.fill(0);
  mBucket = 0;
  mBucketsFilled = 0;
  mBucketTime = 0;
}

void NavWorld::detectStuck(NavAgent& a, float dt, const Vec3& velocityBefore) {
  const Vec3 pos = vec3(mCrowd->crowd->getAgent(a.mCrowdIndex)->npos);
  // Progress is the agent's own net motion along its path since the last
  // step (code moving it back counts against it; a target coming closer does not).
  const bool measured = a.mHasLastStep;
  const Vec2 heading = a.mLastHeading;
  const float progress =
      measured ? glm::dot(Vec2(pos.x - a.mLastPos.x, pos.z - a.mLastPos.z), heading) : 0;
  a.mLastPos = pos;
  a.mHasLastStep = a.mCorners.size() >= 2;
  if (a.mHasLastStep) {
    const Vec2 ahead(a.mCorners[1].x - a.mCorners[0].x, a.mCorners[1].z - a.mCorners[0].z);
    const float len = glm::length(ahead);
    a.mHasLastStep = len > 1e-4f;
    if (a.mHasLastStep) a.mLastHeading = ahead / len;
  }

  // Standing by choice is not being stuck.
  if (!a.mHasDestination || a.isStopped || a.mSpeedCap <= 0.02f) {
    a.resetStuckWindow();
    a.mStuck = false;
    return;
  }
  // While a plan is worked out the path may be a stub: wait, keep the window.
  if (a.mPending || !measured) return;
  // Near the end the agent slows down on purpose.
  if (a.mRemaining <= a.stoppingDistance + std::max(2.0f * a.radius, 0.3f)) {
    a.resetStuckWindow();
    a.mStuck = false;
    return;
  }

  // Still running the other way (a new destination behind it): braking and
  // turning round is neither progress nor the lack of it.
  const float along = glm::dot(Vec2(velocityBefore.x, velocityBefore.z), heading);
  if (along < -0.05f) return;
  // What its speed and acceleration allowed along the path this step.
  const float reachable = std::min(a.mSpeedCap, std::max(0.0f, along) + a.acceleration * dt);
  a.mExpected[static_cast<size_t>(a.mBucket)] += reachable * dt;
  a.mProgress[static_cast<size_t>(a.mBucket)] += progress;
  a.mBucketTime += dt;
  if (a.mBucketTime < kStuckBucketSeconds) return;

  a.mBucketTime -= kStuckBucketSeconds;
  a.mBucket = (a.mBucket + 1) % NavAgent::kStuckBuckets;
  a.mBucketsFilled = std::min(a.mBucketsFilled + 1, NavAgent::kStuckBuckets);
  if (a.mBucketsFilled == NavAgent::kStuckBuckets) {
    float expected = 0, made = 0;
    for (int i = 0; i < NavAgent::kStuckBuckets; ++i) {
      expected += a.mExpected[static_cast<size_t>(i)];
      made += a.mProgress[static_cast<size_t>(i)];
    }
    if (made < kStuckProgressShare * expected) {
      a.mStuck = true;
      ++a.mStuckCount;
      const Vec3 seen = a.transform().position();
      warnf(
          "nav: NavAgent on '{}' is stuck at ({:.2f}, {:.2f}, {:.2f}) ({:.2f} m of {:.2f} m in "
          "1.5 s); planning again",
          a.object().path(), seen.x, seen.y, seen.z, std::max(0.0f, made), expected);
      // A fresh start: new corridor and boundary from where it stands.
      place(a, pos, true);
      a.resetStuckWindow();
      return;
    }
    a.mStuck = false;
  }
  // The bucket now starting forgets what it held 1.5 s ago.
  a.mExpected[static_cast<size_t>(a.mBucket)] = 0;
  a.mProgress[static_cast<size_t>(a.mBucket)] = 0;
}

void NavWorld::writeTransform(NavAgent& a, float dt) {
  const dtCrowdAgent* ag = mCrowd->crowd->getAgent(a.mCrowdIndex);
  Transform& t = a.transform();
  const Vec3 target = vec3(ag->npos) + Vec3(0, a.baseOffset, 0);
  if (glm::distance(target, t.position()) > 1e-5f) t.setPosition(target);
  a.mWritten = t.position();

  // Turn about the world's up axis toward the motion, at most angularSpeed.
  const Vec2 flat(ag->vel[0], ag->vel[2]);
  if (glm::length(flat) < kTurnMinSpeed || a.angularSpeed <= 0) return;
  const Vec3 forward = t.forward();
  if (glm::length(Vec2(forward.x, forward.z)) < 1e-4f) return;  // facing straight up or down
  const float want = std::atan2(flat.x, flat.y) * kRadToDeg;
  const float have = std::atan2(forward.x, forward.z) * kRadToDeg;
  const float maxTurn = a.angularSpeed * dt;
  const float turn = std::clamp(wrapAngle(want - have), -maxTurn, maxTurn);
  if (std::abs(turn) > 1e-4f) t.setRotation(angleAxis(turn, kUp) * t.rotation());
}

}  // namespace engine::nav
