// The library side of NavMesh: the Detour mesh, its query object and the
// scratch buffers the queries share. Only engine/nav's own sources include this.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <vector>

#include "engine/nav/nav_mesh.hpp"

namespace engine::nav {

// Polygon flags written by the bake and required by the default filter.
inline constexpr unsigned short kPolyFlagWalk = 0x01;
// A way shut to path queries that agents still walk (a door the clown opens).
inline constexpr unsigned short kPolyFlagAgents = 0x02;
// Detour area id of NavArea::Walkable polygons.
inline constexpr unsigned char kAreaGround = 1;
// Detour area id of the walkable surface inside a blocker's box: polygons of
// their own, whose flags the blocker clears while it closes the way.
inline constexpr unsigned char kAreaBlockable = 2;

// Longest path (in polygons) and straight path (in corners) a query returns.
inline constexpr int kMaxPathPolys = 4096;
inline constexpr int kMaxCorners = 1024;

struct NavMesh::Impl {
  std::shared_ptr<const NavMeshData> data;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;       // path queries: walkable polygons only
  dtQueryFilter agentFilter;  // agents: also the ways shut to queries but open to them

  // Scratch for the queries (const queries share them: one thread at a time).
  mutable std::vector<dtPolyRef> polys;
  mutable std::vector<float> cornerVerts;

  Impl() = default;
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // The nearest polygon within `extents` of `p`, 0 when none; `onMesh` gets the point.
  dtPolyRef nearestPoly(const Vec3& p, const Vec3& extents, Vec3* onMesh,
                        const dtQueryFilter* with = nullptr) const;
};

inline const float* fp(const Vec3& v) { return &v.x; }
inline float* fp(Vec3& v) { return &v.x; }
inline Vec3 vec3(const float* f) { return {f[0], f[1], f[2]}; }

}  // namespace engine::nav
