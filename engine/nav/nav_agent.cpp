/*
 * Takes the orders given to an agent and holds the state of its plan, while NavWorld does the
 * planning, placing and moving. Enabling attaches the agent to the scene's NavWorld, and orders
 * are refused while it is unattached. setDestination() settles for the cheapest answer that fits:
 * keep the plan, slide its end, or plan anew. NavWorld's step then refreshes the corners and
 * remaining distance that the getters report.
 */
#include "engine/nav/nav_agent.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/nav/internal/crowd.hpp"
#include "engine/nav/nav_world.hpp"

namespace engine::nav {

void NavAgent::bind(ClassBuilder<NavAgent>& b) {
  b.field("speed", &NavAgent::speed)
      .field("acceleration", &NavAgent::acceleration)
      .field("angularSpeed", &NavAgent::angularSpeed)
      .field("stoppingDistance", &NavAgent::stoppingDistance)
      .field("autoBraking", &NavAgent::autoBraking)
      .field("isStopped", &NavAgent::isStopped)
      .field("radius", &NavAgent::radius)
      .field("height", &NavAgent::height)
      .field("baseOffset", &NavAgent::baseOffset);
  b.method("resetPath", &NavAgent::resetPath);
}
GH_REGISTER_COMPONENT(NavAgent);

void NavAgent::onEnable() { scene().system<NavWorld>().attach(*this); }

void NavAgent::onDisable() {
  if (mWorld) mWorld->detach(*this);
  // An agent comes back without a path; whoever enables it gives it one.
  mHasDestination = false;
  // The flags go together with mHasDestination, so that the next setDestination() cannot take the
  // old point for a plan still running.
  mPending = false;
  mNeedsPlan = false;
  mCorners.clear();
  mRemaining = 0;
  mVelocity = Vec3(0);
  mStuck = false;
  resetStuckWindow();
}

bool NavAgent::setDestination(const Vec3& target) {
  if (!mWorld || !isActiveAndEnabled()) return false;
  if (!isFinite(target)) {
    warnf("nav: NavAgent on '{}': the destination is not finite; ignored", object().path());
    return false;
  }
  const NavMesh* mesh = mWorld->mesh();
  // The destination is held as the point found on the mesh, not as the raw target, so the
  // comparison with mDestination below is between two mesh points.
  NavPoint p = mesh ? mesh->nearestPointInBox(target, kDefaultSearchExtents) : NavPoint{};
  if (!p.found) {
    // Once per run of refusals: a chase may ask every frame.
    if (!mDestinationRefused)
      warnf(
          "nav: NavAgent on '{}': no navigation mesh near the destination ({:.2f}, {:.2f}, "
          "{:.2f}); {}",
          object().path(), target.x, target.y, target.z,
          mHasDestination ? "keeping the earlier one" : "it stays put");
    mDestinationRefused = true;
    return false;
  }
  mDestinationRefused = false;
  // The same point again (a chase of a standing target): keep the plan.
  if (mHasDestination && glm::distance(p.position, mDestination) < 1e-3f) return true;
  // A chase moves the destination a little every frame: stretch the path
  // rather than plan it anew each time.
  if (mWorld->slideDestination(*this, p.position)) return true;
  mHasDestination = true;
  mDestination = p.position;
  // Provisional: NavWorld::readBack() settles it as Complete or Partial once the plan is no longer
  // pending.
  mStatus = PathStatus::Complete;
  mWorld->plan(*this);
  return true;
}

// Clears the agent's own record of the plan, then the crowd's target. The object is not halted
// here: without a destination, lateStep() caps the top speed at 0 and the crowd brakes it.
// mStuckCount is left as it was.
void NavAgent::resetPath() {
  mHasDestination = false;
  mPending = false;
  mNeedsPlan = false;
  mCorners.clear();
  mRemaining = 0;
  mStuck = false;
  resetStuckWindow();
  // An agent that is not placed has index -1 and no slot in the crowd to reset.
  if (mWorld && mCrowdIndex >= 0 && mWorld->mCrowd)
    mWorld->mCrowd->crowd->resetMoveTarget(mCrowdIndex);
}

bool NavAgent::warp(const Vec3& position) {
  if (!mWorld || !isActiveAndEnabled()) return false;
  if (!isFinite(position)) {
    warnf("nav: NavAgent on '{}': warp to a position that is not finite; ignored", object().path());
    return false;
  }
  if (!mWorld->hasMesh()) {
    warnf("nav: NavAgent on '{}': warp with no navigation mesh in the scene; ignored",
          object().path());
    return false;
  }
  mPlaceLogged = false;
  // Callers give the position of the object's origin, the mesh lies baseOffset below it: with
  // baseOffset 1, a warp to (0, 3, 0) asks for the mesh at (0, 2, 0). writeTransform() adds the
  // offset back.
  return mWorld->place(*this, position - Vec3(0, baseOffset, 0), true);
}

Vec3 NavAgent::destination() const {
  return mHasDestination ? mDestination : transform().position() - Vec3(0, baseOffset, 0);
}

float NavAgent::remainingDistance() const {
  if (!mHasDestination) return 0;
  // Until the plan is final, mRemaining may be 0 or measure only a stub, which an arrival check
  // would take for having arrived. The straight distance stands in for it, measured from the
  // object's position less baseOffset because mDestination lies on the mesh.
  if (mPending || mNeedsPlan)
    return glm::distance(transform().position() - Vec3(0, baseOffset, 0), mDestination);
  // As of the last step that ran readBack(); moves made by code since then are not in it.
  return mRemaining;
}

}  // namespace engine::nav
