// The scene side of the bake: which objects give the navigation mesh its
// geometry, with which settings, and the one-call bake for tests and tools.
//
//   NavMeshSource    on an object: its MeshFilter meshes (and, by default,
//                    those of its children) are walkable floor or blockers.
//                    Doors the clown opens carry none, so they never cut the
//                    mesh; tall furniture is NotWalkable, so its top never
//                    becomes an island.
//   NavMeshSettings  once per scene: agent size and the voxel/region/polygon
//                    parameters (defaults: NavBakeSettings).
//   NavMeshBlocker   a box that can close the way: a locked door, a chained
//                    gate, a window pane. The bake keeps the walkable surface
//                    inside it apart; while the blocker is active and enabled
//                    paths and agents go round it, and once it is disabled,
//                    deactivated or destroyed (the door opened, the pane
//                    broken) the way is open at once, without a bake. With
//                    agentsPass only the queries go round: agents walk on.
//
// Threading: collectNavInput() and bakeNow() on the thread that owns the
// scene (the main thread, or a loader thread while the scene is not live).
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/nav/nav_bake.hpp"
#include "engine/nav/nav_cache.hpp"

namespace engine::nav {

class NavMeshSource : public Component {
 public:
  NavArea area = NavArea::Walkable;
  // The MeshFilters of the children count too. A child with a NavMeshSource
  // of its own decides for its subtree (a disabled one leaves it out).
  bool includeChildren = true;

  static void bind(ClassBuilder<NavMeshSource>& b);
};

class NavMeshSettings : public Component {
 public:
  // Field for field the same as NavBakeSettings (see there for units).
  float agentRadius = NavBakeSettings{}.agentRadius;
  float agentHeight = NavBakeSettings{}.agentHeight;
  float agentMaxClimb = NavBakeSettings{}.agentMaxClimb;
  float agentMaxSlope = NavBakeSettings{}.agentMaxSlope;
  float cellSize = NavBakeSettings{}.cellSize;
  float cellHeight = NavBakeSettings{}.cellHeight;
  int regionMinSize = NavBakeSettings{}.regionMinSize;
  int regionMergeSize = NavBakeSettings{}.regionMergeSize;
  NavPartition partition = NavBakeSettings{}.partition;
  float edgeMaxLength = NavBakeSettings{}.edgeMaxLength;
  float edgeMaxError = NavBakeSettings{}.edgeMaxError;
  int vertsPerPoly = NavBakeSettings{}.vertsPerPoly;
  float detailSampleDistance = NavBakeSettings{}.detailSampleDistance;
  float detailSampleMaxError = NavBakeSettings{}.detailSampleMaxError;
  bool filterLowHangingObstacles = NavBakeSettings{}.filterLowHangingObstacles;
  bool filterLedgeSpans = NavBakeSettings{}.filterLedgeSpans;
  bool filterWalkableLowHeightSpans = NavBakeSettings{}.filterWalkableLowHeightSpans;

  NavBakeSettings settings() const;
  void set(const NavBakeSettings& s);
  static void bind(ClassBuilder<NavMeshSettings>& b);
};

class NavWorld;

class NavMeshBlocker : public Component {
 public:
  ~NavMeshBlocker() override;

  Vec3 center{0};  // object space
  Vec3 size{1};    // full extents along the object's axes, before its scale
  // Shut to path queries only: agents still walk through (a door the clown
  // opens or has the key to).
  bool agentsPass = false;

  // The box in world space as it stands now.
  NavBlockerBox worldBox() const;
  // Closing the way now: attached to a mesh that kept polygons for it.
  bool blocking() const { return mWorld && !mPolygons.empty(); }
  // The polygons it shuts (empty until the scene's mesh is installed).
  const std::vector<uint32_t>& polygons() const { return mPolygons; }

  void onEnable() override;
  void onDisable() override;
  static void bind(ClassBuilder<NavMeshBlocker>& b);

 private:
  friend class NavWorld;
  NavWorld* mWorld = nullptr;
  std::vector<uint32_t> mPolygons;
  // The box the polygons were found in: a door swung open keeps its closed box.
  bool mHasBakedBox = false;
  NavBlockerBox mBakedBox;
};

// Step 1 of a scene's bake: the world-space triangles of every active source
// and the scene's settings, copied into a plain value. Bad geometry is left
// out with one log line naming the object.
NavBakeInput collectNavInput(const Scene& scene);

// Collects, bakes (through the cache when `cache` names a file) and installs
// the result into the scene's NavWorld, all at once. An Empty or Failed result
// leaves the scene without a mesh.
NavBakeResult bakeNow(Scene& scene, const NavCacheLocation& cache = {});

}  // namespace engine::nav
