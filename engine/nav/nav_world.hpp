// NavWorld: a scene's navigation — its baked mesh, the path queries game code
// makes on it (the footsteps guide, the path line), and the agents (NavAgent)
// that walk on it. Reach it with `scene.system<engine::nav::NavWorld>()`.
//
// The mesh comes from install() (the scene loader, after collectNavInput and
// loadOrBake; or bakeNow() in tests). Without one, queries answer NoMesh and
// agents wait in place until a mesh is installed.
//
// Frame: agents step in lateStep (step 5, after lateUpdate and the animators)
// in scaled time — at time scale 0 they stand still; debug lines (categories
// Navmesh and Paths) are added in preRender.
//
// Threading: main thread only, like the scene it belongs to.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/scene.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/nav/nav_types.hpp"

namespace engine::nav {

class NavAgent;
class NavMeshBlocker;

class NavWorld : public SceneSystem {
 public:
  explicit NavWorld(Scene& scene);
  ~NavWorld() override;

  // After the animators (which step first in step 5).
  int order() const override { return 100; }

  // Makes `data` the scene's mesh (replacing any earlier one); agents are put
  // back on the new mesh where they stand and plan again. False with a log
  // line when the data cannot be used (the scene is then without a mesh).
  bool install(std::shared_ptr<const NavMeshData> data);
  // Drops the mesh; agents stop where they are.
  void clear();
  bool hasMesh() const { return mMesh != nullptr; }
  const NavMesh* mesh() const { return mMesh.get(); }

  // Queries (see NavMesh); without a mesh they answer NoMesh / not found.
  NavPath calculatePath(const Vec3& from, const Vec3& to,
                        const Vec3& extents = kDefaultSearchExtents) const;
  void calculatePath(const Vec3& from, const Vec3& to, NavPath& out,
                     const Vec3& extents = kDefaultSearchExtents) const;
  NavPoint nearestPoint(const Vec3& point, float maxDistance) const;
  NavRayHit raycast(const Vec3& from, const Vec3& to) const;

  // The agents attached now (active and enabled).
  const std::vector<NavAgent*>& agents() const { return mAgents; }
  // The blockers closing the way now.
  const std::vector<NavMeshBlocker*>& blockers() const { return mBlockers; }

  void lateStep(float dt, float unscaledDt) override;
  void preRender() override;

  struct Crowd;  // library side, engine/nav/internal only

 private:
  friend class NavAgent;
  friend class NavMeshBlocker;
  void attachBlocker(NavMeshBlocker& blocker);
  void detachBlocker(NavMeshBlocker& blocker);
  void shut(NavMeshBlocker& blocker);
  void attach(NavAgent& agent);
  void detach(NavAgent& agent);
  // Puts the agent on the mesh at `at` (its object follows); false when no mesh is near.
  bool place(NavAgent& agent, const Vec3& at, bool logFailure);
  void unplace(NavAgent& agent);
  // Hands the agent's destination to the crowd (a fresh plan from where it stands).
  void plan(NavAgent& agent);
  // Slides the end of the agent's current path to `target` (a chase: the
  // target moved a little); false when that cannot be done and a plan is needed.
  bool slideDestination(NavAgent& agent, const Vec3& target);
  void stepAgent(NavAgent& agent, float dt);
  void syncExternalMove(NavAgent& agent);
  void readBack(NavAgent& agent);
  void detectStuck(NavAgent& agent, float dt, const Vec3& velocityBefore);
  void writeTransform(NavAgent& agent, float dt);
  void rebuildCrowd(int capacity);

  std::unique_ptr<NavMesh> mMesh;
  std::unique_ptr<Crowd> mCrowd;
  std::vector<NavAgent*> mAgents;
  std::vector<NavMeshBlocker*> mBlockers;
  std::vector<NavMesh::Edge> mDebugEdges;  // the mesh outline, made once per install
};

}  // namespace engine::nav
