// NavMesh: a baked navigation mesh made ready for queries — paths (the
// footsteps guide, the path line), the nearest point on the mesh, walks along
// the surface. A scene's NavWorld owns one; tools and benchmarks may make
// their own from NavMeshData.
//
// Threading: one thread at a time (the main thread in the game). Queries are
// const — they never change the mesh — but share scratch buffers, so two
// threads must not query one NavMesh at once.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/nav/nav_bake.hpp"
#include "engine/nav/nav_types.hpp"

namespace engine::nav {

class NavMesh {
 public:
  // nullptr when the data is not a mesh this build can read; `error` says why.
  static std::unique_ptr<NavMesh> create(const std::shared_ptr<const NavMeshData>& data,
                                         std::string* error = nullptr);
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  const NavMeshData& data() const;
  const NavBakeSettings& settings() const { return data().settings; }

  // The straight path from `from` to `to`: both ends are placed on the
  // nearest polygon within `extents` (half sizes of a box around each point).
  NavPath calculatePath(const Vec3& from, const Vec3& to,
                        const Vec3& extents = kDefaultSearchExtents) const;
  // The same into `out`, reusing its storage (no allocation once warm).
  void calculatePath(const Vec3& from, const Vec3& to, NavPath& out,
                     const Vec3& extents = kDefaultSearchExtents) const;

  // The point of the mesh nearest to `point`, if one lies within `maxDistance`.
  NavPoint nearestPoint(const Vec3& point, float maxDistance) const;
  // The nearest point within a box of half extents `extents` around `point`.
  NavPoint nearestPointInBox(const Vec3& point, const Vec3& extents) const;

  // Walks straight from `from` (placed on the mesh) toward `to`, seen from
  // above, and stops at the first edge of the walkable mesh.
  NavRayHit raycast(const Vec3& from, const Vec3& to,
                    const Vec3& extents = kDefaultSearchExtents) const;

  // Blockers (NavMeshBlocker): the polygons the bake kept apart inside `box`
  // (its walkable surface), and shutting or opening them. Shut polygons are as
  // good as no mesh to queries: none starts, ends or passes there; with
  // `agentsPass` agents still walk them (NavWorld's agents, not the queries).
  std::vector<uint32_t> blockablePolygons(const NavBlockerBox& box) const;
  void setPolygonsOpen(const std::vector<uint32_t>& polygons, bool open, bool agentsPass = false);
  bool polygonOpen(uint32_t polygon) const;

  int polygonCount() const { return data().polygons; }
  // Every polygon edge once, lifted `lift` metres above the surface; `border`
  // tells an edge of the mesh (a wall, a drop) from one between two polygons.
  struct Edge {
    Vec3 a, b;
    bool border;
  };
  std::vector<Edge> edges(float lift = 0.05f) const;

  struct Impl;  // library side, engine/nav/internal only
  Impl& impl() const { return *mImpl; }

 private:
  explicit NavMesh(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> mImpl;
};

}  // namespace engine::nav
