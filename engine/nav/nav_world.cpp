// NavWorld: the mesh, the queries, the debug lines, and putting agents on and
// off the crowd. The per-frame agent step is in nav_agent_step.cpp.
#include "engine/nav/nav_world.hpp"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/debug_draw.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/nav/internal/crowd.hpp"
#include "engine/nav/internal/detour_mesh.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_scene.hpp"

namespace engine::nav {

namespace {
// The least capacity of a crowd. install() takes the larger of this and twice the agent count: 5
// agents get 16 slots, 20 agents get 40. place() doubles the capacity when the slots run out.
constexpr int kInitialCrowd = 16;
}

NavWorld::NavWorld(Scene& scene) : SceneSystem(scene) {}

NavWorld::~NavWorld() {
  // Agents outlive their world only while their scene tears down; leave them detached.
  for (NavAgent* a : mAgents) {
    a->mWorld = nullptr;
    a->mCrowdIndex = -1;
  }
  // The polygon lists are cleared without being reopened, since the mesh they index goes away with
  // this object. With mWorld null, blocking() answers false.
  for (NavMeshBlocker* b : mBlockers) {
    b->mWorld = nullptr;
    b->mPolygons.clear();
  }
}

bool NavWorld::install(std::shared_ptr<const NavMeshData> data) {
  std::string error;
  // The new mesh is built before anything old is touched. If that fails, clear() still drops the
  // old mesh, so a scene never keeps walking on outdated data.
  std::unique_ptr<NavMesh> mesh = NavMesh::create(std::move(data), &error);
  if (!mesh) {
    errorf("nav: scene '{}': the navigation mesh cannot be used ({}); the scene has none",
           scene().name(), error);
    clear();
    return false;
  }
  // Order matters: unplace() needs the crowd that issued the index, and the crowd was set up on
  // the old mesh, so it has to go before that mesh does.
  for (NavAgent* a : mAgents) unplace(*a);
  mCrowd.reset();
  mMesh = std::move(mesh);
  mDebugEdges = mMesh->edges();
  // Blockers are shut before agents are placed, so the plans made below already go round them.
  for (NavMeshBlocker* b : mBlockers) shut(*b);
  rebuildCrowd(std::max(kInitialCrowd, static_cast<int>(mAgents.size()) * 2));
  for (NavAgent* a : mAgents) {
    if (a->mHasDestination) {
      // The destination was on the old mesh; find it on this one.
      NavPoint p = mMesh->nearestPointInBox(a->mDestination, kDefaultSearchExtents);
      a->mHasDestination = p.found;
      a->mDestination = p.position;
      a->mNeedsPlan = p.found;
    }
    // The object sits baseOffset above its point on the mesh; place() wants the point on the mesh
    // and adds the offset back.
    const Vec3 at = a->transform().position() - Vec3(0, a->baseOffset, 0);
    place(*a, at, true);
  }
  return true;
}

void NavWorld::clear() {
  for (NavAgent* a : mAgents) {
    unplace(*a);
    // The destination is kept and marked for planning, so a later install() can look it up on the
    // new mesh and send the agent on.
    a->mNeedsPlan = a->mHasDestination;
  }
  mCrowd.reset();
  mMesh.reset();
  mDebugEdges.clear();
  for (NavMeshBlocker* b : mBlockers) b->mPolygons.clear();
}

NavPath NavWorld::calculatePath(const Vec3& from, const Vec3& to, const Vec3& extents) const {
  NavPath p;
  calculatePath(from, to, p, extents);
  return p;
}

void NavWorld::calculatePath(const Vec3& from, const Vec3& to, NavPath& out,
                             const Vec3& extents) const {
  // `out` may be reused between calls, so its old corners and length must be wiped here too.
  if (!mMesh) {
    out.status = PathStatus::NoMesh;
    out.corners.clear();
    out.length = 0;
    return;
  }
  mMesh->calculatePath(from, to, out, extents);
}

NavPoint NavWorld::nearestPoint(const Vec3& point, float maxDistance) const {
  return mMesh ? mMesh->nearestPoint(point, maxDistance) : NavPoint{};
}

NavRayHit NavWorld::raycast(const Vec3& from, const Vec3& to) const {
  return mMesh ? mMesh->raycast(from, to) : NavRayHit{};
}

// Agents on and off -----------------------------------------------------------

void NavWorld::attach(NavAgent& agent) {
  // A second attach is ignored; a duplicate entry would make the loops over mAgents handle the
  // agent twice.
  if (std::find(mAgents.begin(), mAgents.end(), &agent) != mAgents.end()) return;
  mAgents.push_back(&agent);
  agent.mWorld = this;
  agent.mPlaceLogged = false;
  // Without a mesh the agent is only listed; install() places it later.
  if (mMesh) place(agent, agent.transform().position() - Vec3(0, agent.baseOffset, 0), true);
}

void NavWorld::detach(NavAgent& agent) {
  // Unplace first, while the index is still known; otherwise the crowd's slot would keep pointing
  // at an agent that has left.
  unplace(agent);
  mAgents.erase(std::remove(mAgents.begin(), mAgents.end(), &agent), mAgents.end());
  agent.mWorld = nullptr;
}

// Blockers ---------------------------------------------------------------------

void NavWorld::attachBlocker(NavMeshBlocker& blocker) {
  if (std::find(mBlockers.begin(), mBlockers.end(), &blocker) != mBlockers.end()) return;
  mBlockers.push_back(&blocker);
  blocker.mWorld = this;
  if (mMesh) shut(blocker);
}

void NavWorld::detachBlocker(NavMeshBlocker& blocker) {
  // The polygons must be opened before the list is cleared, as the list is the only record here of
  // what this blocker shut. mHasBakedBox stays set, so enabling it again shuts the same box.
  if (mMesh) mMesh->setPolygonsOpen(blocker.mPolygons, true);
  blocker.mPolygons.clear();
  mBlockers.erase(std::remove(mBlockers.begin(), mBlockers.end(), &blocker), mBlockers.end());
  blocker.mWorld = nullptr;
}

void NavWorld::shut(NavMeshBlocker& blocker) {
  // The box is taken once, the first time the blocker is shut on a mesh, and reused on later
  // calls, even after another install(). A door that was turned meanwhile still closes its
  // original doorway.
  if (!blocker.mHasBakedBox) {
    blocker.mBakedBox = blocker.worldBox();
    blocker.mHasBakedBox = true;
  }
  blocker.mPolygons = mMesh->blockablePolygons(blocker.mBakedBox);
  if (blocker.mPolygons.empty())
    warnf(
        "nav: '{}' blocks nothing: the mesh kept no walkable surface in its box (baked without "
        "it, or the box misses the floor)",
        blocker.object().path());
  mMesh->setPolygonsOpen(blocker.mPolygons, false, blocker.agentsPass);
}

namespace {

// The crowd's parameters for an agent whose fields were checked already.
dtCrowdAgentParams crowdParams(const NavAgent& a, float speedCap) {
  dtCrowdAgentParams p{};
  p.radius = a.radius;
  p.height = a.height;
  p.maxAcceleration = a.acceleration;
  p.maxSpeed = speedCap;
  // Both ranges scale with the radius: 0.4 m gives 4.8 m for neighbours and 12 m for path
  // shortcuts.
  p.collisionQueryRange = a.radius * 12.0f;
  p.pathOptimizationRange = a.radius * 30.0f;
  p.separationWeight = 2.0f;
  // No velocity-sampling avoidance: it treats the mesh border as a wall a
  // second time, so agents hesitate in doorways and at the mesh's edge (tried:
  // an agent sent to an unreachable point froze at the edge, and 16 walkers on
  // the level got stuck fifty times as often). Agents still keep apart.
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_SEPARATION;
  // Has no effect while the obstacle avoidance flag is left out above.
  p.obstacleAvoidanceType = 0;
  // Filter 0 is the one rebuildCrowd() sets up.
  p.queryFilterType = 0;
  p.userData = nullptr;
  return p;
}

}  // namespace

void NavWorld::rebuildCrowd(int capacity) {
  // Agents on the old crowd go onto the new one where they stand.
  std::vector<std::pair<NavAgent*, Vec3>> placed;
  // A Detour crowd has a fixed capacity, so growing means making a new one. Positions are read
  // before unplace(), which resets the index they are looked up by.
  if (mCrowd)
    for (NavAgent* a : mCrowd->slots)
      if (a) {
        placed.emplace_back(a, vec3(mCrowd->crowd->getAgent(a->mCrowdIndex)->npos));
        unplace(*a);
      }
  mCrowd = std::make_unique<Crowd>();
  mCrowd->crowd = dtAllocCrowd();
  if (!mCrowd->crowd || !mCrowd->crowd->init(capacity, kMaxAgentRadius, mMesh->impl().mesh)) {
    errorf("nav: scene '{}': cannot set up {} agents; agents will not move", scene().name(),
           capacity);
    // A null crowd is a valid state: place(), plan() and slideDestination() test for it and give
    // up, leaving the agents unplaced.
    mCrowd.reset();
    return;
  }
  // A polygon passes when it has either flag, so one left with only kPolyFlagAgents is still open
  // to the crowd.
  mCrowd->crowd->getEditableFilter(0)->setIncludeFlags(kPolyFlagWalk | kPolyFlagAgents);
  // slots runs parallel to the crowd: slots[i] is the agent whose mCrowdIndex is i.
  mCrowd->slots.assign(static_cast<size_t>(capacity), nullptr);
  for (auto& [agent, at] : placed) {
    agent->mNeedsPlan = agent->mHasDestination;
    place(*agent, at, true);
  }
}

bool NavWorld::place(NavAgent& agent, const Vec3& at, bool logFailure) {
  if (!mMesh || !mCrowd) return false;
  agent.mLastPlaceTry = agent.transform().position();
  // Half extents of the search box, with a lower limit for small agents: radius 0.4 and height 2
  // give 1 m sideways and 2 m up and down.
  const Vec3 extents(std::max(agent.radius * 2, 1.0f), std::max(agent.height, 2.0f),
                     std::max(agent.radius * 2, 1.0f));
  Vec3 onMesh;
  if (!isFinite(at) ||
      !mMesh->impl().nearestPoly(at, extents, &onMesh, &mMesh->impl().agentFilter)) {
    if (logFailure && !agent.mPlaceLogged)
      warnf(
          "nav: NavAgent on '{}' at ({:.2f}, {:.2f}, {:.2f}) has no navigation mesh within "
          "{:.1f} m; it stays put until moved near the mesh",
          agent.object().path(), at.x, at.y, at.z, extents.y);
    agent.mPlaceLogged = true;
    return false;
  }
  // The old slot is given up only once a new point is found, so a failed search leaves the agent's
  // crowd entry as it was.
  unplace(agent);
  dtCrowdAgentParams params = crowdParams(agent, 0);
  int index = mCrowd->crowd->addAgent(fp(onMesh), &params);
  if (index < 0) {
    // addAgent() answers a negative index when the crowd is full. Doubling (16 to 32) puts the
    // others back first; this agent was unplaced above, so it is not among them and is added here.
    // The rebuild can fail and leave no crowd.
    rebuildCrowd(mCrowd->capacity() * 2);
    if (!mCrowd) return false;
    index = mCrowd->crowd->addAgent(fp(onMesh), &params);
    if (index < 0) return false;
  }
  mCrowd->slots[static_cast<size_t>(index)] = &agent;
  agent.mCrowdIndex = index;
  agent.mPlaceLogged = false;
  agent.mVelocity = Vec3(0);
  agent.transform().setPosition(onMesh + Vec3(0, agent.baseOffset, 0));
  // Read back from the transform, so mWritten is what position() answers rather than the value
  // passed in.
  agent.mWritten = agent.transform().position();
  agent.mLastPlaceTry = agent.mWritten;
  agent.mHasLastStep = false;  // a jump is no progress
  // Must come after mCrowdIndex is set, or plan() would only leave the request waiting.
  if (agent.mHasDestination) plan(agent);
  return true;
}

void NavWorld::unplace(NavAgent& agent) {
  // Calling this for an agent without a slot is harmless. It must run while the crowd that issued
  // the index still exists.
  if (agent.mCrowdIndex >= 0 && mCrowd) {
    mCrowd->crowd->removeAgent(agent.mCrowdIndex);
    mCrowd->slots[static_cast<size_t>(agent.mCrowdIndex)] = nullptr;
  }
  agent.mCrowdIndex = -1;
  agent.mVelocity = Vec3(0);
}

void NavWorld::plan(NavAgent& agent) {
  // Set before the early return, so an agent not yet on the crowd keeps its request; place() calls
  // plan() again once it has a slot.
  agent.mNeedsPlan = true;
  agent.mPending = true;
  agent.mSlid = 0;
  if (agent.mCrowdIndex < 0 || !mCrowd) return;
  Vec3 target = agent.mDestination;
  // A tight box (0.5 m sideways, 1 m up and down) is enough because the destination should already
  // lie on the mesh.
  const dtPolyRef ref = mMesh->impl().nearestPoly(agent.mDestination, Vec3(0.5f, 1.0f, 0.5f),
                                                  &target, &mMesh->impl().agentFilter);
  if (!ref || !mCrowd->crowd->requestMoveTarget(agent.mCrowdIndex, ref, fp(target))) {
    warnf(
        "nav: NavAgent on '{}': the destination ({:.2f}, {:.2f}, {:.2f}) is no longer on the "
        "navigation mesh; the path is dropped",
        agent.object().path(), agent.mDestination.x, agent.mDestination.y, agent.mDestination.z);
    agent.mHasDestination = false;
    agent.mPending = false;
    agent.mNeedsPlan = false;
    agent.mStatus = PathStatus::EndOffMesh;
    return;
  }
  // The request is handed over, but mPending stays true: the crowd finds the path in later
  // updates, and slideDestination() refuses until that is settled.
  agent.mNeedsPlan = false;
}

bool NavWorld::slideDestination(NavAgent& agent, const Vec3& target) {
  // Far moves, or a path not settled yet, get a proper plan.
  // Past a few metres of sliding the path follows the target's trail more than
  // the shortest way: plan again then.
  constexpr float kSlideReach = 1.0f, kSlideTotal = 3.0f;
  const float step = glm::distance(target, agent.mDestination);
  // With steps of 0.8 m, three slides pass (2.4 m in total) and the fourth, reaching 3.2 m, is
  // refused. A single step of 1.2 m is refused at once.
  if (agent.mCrowdIndex < 0 || !mCrowd || agent.mPending || agent.mNeedsPlan ||
      !agent.mHasDestination || step > kSlideReach || agent.mSlid + step > kSlideTotal)
    return false;
  dtCrowdAgent* ag = mCrowd->crowd->getEditableAgent(agent.mCrowdIndex);
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->corridor.getPathCount() == 0)
    return false;
  // Only a path that reached its old end may be stretched to the new one.
  if (ag->corridor.getLastPoly() != ag->targetRef) return false;
  NavMesh::Impl& m = mMesh->impl();
  // This moves the corridor's end along the surface and stops at walls, so success does not mean
  // the target was reached; the check below compares the two.
  if (!ag->corridor.moveTargetPosition(fp(target), m.query, &m.agentFilter)) return false;
  const Vec3 reached = vec3(ag->corridor.getTarget());
  // Height is judged loosely: a target 0.3 m above the floor passes, while an end stopped 0.2 m
  // short sideways does not.
  if (glm::length(Vec2(reached.x - target.x, reached.z - target.z)) > 0.05f ||
      std::abs(reached.y - target.y) > 0.5f) {
    // A wall or a drop in between: the stretched corridor is wrong, plan anew.
    agent.mNeedsPlan = true;
    return false;
  }
  // The crowd's own target must follow the corridor's end. Otherwise the next slide would fail the
  // last-polygon test, and a replan by the crowd would head for the old point.
  ag->targetRef = ag->corridor.getLastPoly();
  dtVcopy(ag->targetPos, ag->corridor.getTarget());
  agent.mDestination = reached;
  agent.mSlid += step;
  return true;
}

// Debug lines ------------------------------------------------------------------

void NavWorld::preRender() {
  DebugDraw& dd = scene().ctx().services.require<DebugDraw>();
  if (dd.enabled(DebugCategory::Navmesh)) {
    const Color border = Color::rgba(0.1f, 0.9f, 1.0f);
    const Color inner = Color::rgba(0.1f, 0.45f, 0.6f, 0.6f);
    for (const NavMesh::Edge& e : mDebugEdges)
      dd.line(DebugCategory::Navmesh, e.a, e.b, e.border ? border : inner);
  }
  if (dd.enabled(DebugCategory::Paths)) {
    const Color path = Color::yellow();
    const Color stuck = Color::red();
    for (const NavAgent* a : mAgents) {
      if (!a->mHasDestination) continue;
      const Color c = a->mStuck ? stuck : path;
      // Starting at 1 draws nothing for an empty or one-corner path; the sphere still marks the
      // destination.
      for (size_t i = 1; i < a->mCorners.size(); ++i)
        dd.line(DebugCategory::Paths, a->mCorners[i - 1], a->mCorners[i], c);
      dd.sphere(DebugCategory::Paths, a->mDestination, 0.2f, c);
    }
  }
}

}  // namespace engine::nav
