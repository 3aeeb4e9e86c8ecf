/*
 * Answers path, nearest-point and ray queries on a Detour mesh, and opens or shuts single polygons
 * in it. create() copies the baked tile, links it into a dtNavMesh and prepares the query object,
 * two filters and the scratch buffers in Impl that the other methods rely on. Queries go through
 * nearestPoly first to turn a point into a polygon, and calculatePath and raycast then both write
 * their polygon lists into the same polys buffer. setPolygonsOpen rewrites the flags that the
 * filters test, so the next query sees the change without a rebuild.
 */
#include "engine/nav/nav_mesh.hpp"

#include <DetourAlloc.h>
#include <DetourCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/nav/internal/detour_mesh.hpp"

namespace engine::nav {

const char* pathStatusName(PathStatus s) {
  switch (s) {
    case PathStatus::Complete: return "complete";
    case PathStatus::Partial: return "partial";
    case PathStatus::StartOffMesh: return "start off the mesh";
    case PathStatus::EndOffMesh: return "end off the mesh";
    case PathStatus::NoMesh: return "no navigation mesh";
  }
  // Reached only by a value outside the enum. With no default case, the compiler can warn when a
  // new status has no name here.
  return "?";
}

// The query holds a pointer to the mesh, so it goes first. Both calls accept null, which matters
// when create() gives up half way.
NavMesh::Impl::~Impl() {
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
}

// Returns 0, Detour's null reference, for input that is not finite, a failed search or an empty
// box; onMesh is then left untouched. Without a filter in `with`, only polygons open to queries
// are found.
dtPolyRef NavMesh::Impl::nearestPoly(const Vec3& p, const Vec3& extents, Vec3* onMesh,
                                     const dtQueryFilter* with) const {
  if (!isFinite(p) || !isFinite(extents)) return 0;
  dtPolyRef ref = 0;
  Vec3 nearest = p;
  if (dtStatusFailed(
          query->findNearestPoly(fp(p), fp(extents), with ? with : &filter, &ref, fp(nearest))))
    return 0;
  if (ref && onMesh) *onMesh = nearest;
  return ref;
}

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}
// Defined here because the unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type.
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::create(const std::shared_ptr<const NavMeshData>& data,
                                         std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<NavMesh> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!data || data->tile.empty()) return fail("the navigation data is empty");

  auto impl = std::make_unique<Impl>();
  impl->data = data;
  impl->mesh = dtAllocNavMesh();
  impl->query = dtAllocNavMeshQuery();
  if (!impl->mesh || !impl->query) return fail("out of memory for the navigation mesh");

  // Detour links the tile in place, so it gets a copy of its own to keep.
  const auto size = static_cast<int>(data->tile.size());
  auto* copy = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
  if (!copy) return fail("out of memory for the navigation mesh");
  std::memcpy(copy, data->tile.data(), data->tile.size());
  // DT_TILE_FREE_DATA hands the copy to the mesh only if init succeeds. On failure it still
  // belongs to this function, hence the dtFree below.
  dtStatus st = impl->mesh->init(copy, size, DT_TILE_FREE_DATA);
  if (dtStatusFailed(st)) {
    dtFree(copy);
    if (st & DT_WRONG_MAGIC) return fail("the data is not a navigation mesh");
    if (st & DT_WRONG_VERSION) return fail("the navigation mesh was made by another version");
    return fail("the navigation mesh data is damaged");
  }
  // Enough search nodes for every polygon: a long path never runs out of them.
  const int nodes = std::clamp(data->polygons + 64, 2048, 65535);
  if (dtStatusFailed(impl->query->init(impl->mesh, nodes)))
    return fail("cannot set up queries on the navigation mesh");
  // Detour lets a polygon through when it shares at least one include flag and no exclude flag. A
  // polygon with flags 0 therefore passes neither filter, and one with only kPolyFlagAgents passes
  // agentFilter alone.
  impl->filter.setIncludeFlags(kPolyFlagWalk);
  impl->filter.setExcludeFlags(0);
  impl->agentFilter.setIncludeFlags(kPolyFlagWalk | kPolyFlagAgents);
  impl->agentFilter.setExcludeFlags(0);
  // Sized once here so that queries do not allocate for them; cornerVerts holds three floats per
  // corner.
  impl->polys.resize(kMaxPathPolys);
  impl->cornerVerts.resize(kMaxCorners * 3);
  return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

const NavMeshData& NavMesh::data() const { return *mImpl->data; }

NavPath NavMesh::calculatePath(const Vec3& from, const Vec3& to, const Vec3& extents) const {
  NavPath path;
  calculatePath(from, to, path, extents);
  return path;
}

void NavMesh::calculatePath(const Vec3& from, const Vec3& to, NavPath& out,
                            const Vec3& extents) const {
  Impl& m = *mImpl;
  // clear() keeps the capacity, which is what makes reuse of `out` cheap. An early return below
  // leaves no corners and length 0.
  out.corners.clear();
  out.length = 0;
  Vec3 start, end;
  const dtPolyRef startRef = m.nearestPoly(from, extents, &start);
  if (!startRef) {
    out.status = PathStatus::StartOffMesh;
    return;
  }
  const dtPolyRef endRef = m.nearestPoly(to, extents, &end);
  if (!endRef) {
    out.status = PathStatus::EndOffMesh;
    return;
  }

  int polyCount = 0;
  m.query->findPath(startRef, endRef, fp(start), fp(end), &m.filter, m.polys.data(), &polyCount,
                    kMaxPathPolys);
  if (polyCount == 0) {
    // Cannot happen with valid ends; answer with the start alone rather than nothing.
    out.status = PathStatus::Partial;
    out.corners.push_back(start);
    return;
  }
  // When the end cannot be reached, findPath returns the way to the polygon it got closest with,
  // so the last entry differs from endRef. A route cut off at kMaxPathPolys ends the same way and
  // is also reported as partial.
  const bool partial = m.polys[polyCount - 1] != endRef;
  if (partial) {
    // Aim for the reachable point nearest the requested end.
    Vec3 nearest = end;
    m.query->closestPointOnPoly(m.polys[polyCount - 1], fp(end), fp(nearest), nullptr);
    end = nearest;
  }

  int cornerCount = 0;
  m.query->findStraightPath(fp(start), fp(end), m.polys.data(), polyCount, m.cornerVerts.data(),
                            nullptr, nullptr, &cornerCount, kMaxCorners);
  out.corners.reserve(static_cast<size_t>(cornerCount));
  for (int i = 0; i < cornerCount; ++i) {
    out.corners.push_back(vec3(&m.cornerVerts[static_cast<size_t>(i) * 3]));
    // Sums the straight pieces: corners (0,0,0), (3,0,0) and (3,0,4) give 3 + 4 = 7.
    if (i > 0) out.length += glm::distance(out.corners[i - 1], out.corners[i]);
  }
  out.status = partial ? PathStatus::Partial : PathStatus::Complete;
}

NavPoint NavMesh::nearestPointInBox(const Vec3& point, const Vec3& extents) const {
  NavPoint r;
  Vec3 onMesh;
  if (!mImpl->nearestPoly(point, extents, &onMesh)) return r;
  r.found = true;
  r.position = onMesh;
  r.distance = glm::distance(point, onMesh);
  return r;
}

NavPoint NavMesh::nearestPoint(const Vec3& point, float maxDistance) const {
  // Written as a negation so that NaN is refused along with negative distances.
  if (!(maxDistance >= 0)) return {};
  NavPoint r = nearestPointInBox(point, Vec3(maxDistance));
  // The search box holds the sphere; a corner of the box is farther than asked.
  if (r.found && r.distance > maxDistance) return {};
  return r;
}

NavRayHit NavMesh::raycast(const Vec3& from, const Vec3& to, const Vec3& extents) const {
  Impl& m = *mImpl;
  NavRayHit r;
  Vec3 start;
  const dtPolyRef startRef = m.nearestPoly(from, extents, &start);
  // A target that is not finite is answered with the same status as a start off the mesh.
  if (!startRef || !isFinite(to)) {
    r.status = NavRayStatus::StartOffMesh;
    return r;
  }
  float t = 0;
  Vec3 normal{0};
  int visited = 0;
  m.query->raycast(startRef, fp(start), fp(to), &m.filter, &t, fp(normal), m.polys.data(), &visited,
                   kMaxPathPolys);
  const bool hit = t < FLT_MAX;  // FLT_MAX: the walk reached `to`
  // t is the fraction of the way walked: from x = 0 toward x = 10, t = 0.3 stops at x = 3.
  Vec3 end = hit ? start + (to - start) * t : to;
  // The ray runs in the plane; put its end back on the surface of the last polygon.
  if (visited > 0) {
    float h = end.y;
    // If the height lookup fails, the height interpolated along the ray stays.
    if (dtStatusSucceed(m.query->getPolyHeight(m.polys[visited - 1], fp(end), &h))) end.y = h;
  }
  r.status = hit ? NavRayStatus::Hit : NavRayStatus::Clear;
  r.position = end;
  r.normal = hit ? normal : Vec3(0);
  // Measured on the ground plane only, so slopes and steps do not lengthen it.
  r.distance = glm::length(Vec2(end.x - start.x, end.z - start.z));
  return r;
}

std::vector<uint32_t> NavMesh::blockablePolygons(const NavBlockerBox& box) const {
  std::vector<uint32_t> out;
  const dtNavMesh& mesh = *mImpl->mesh;
  const Quat toBox = glm::inverse(box.rotation);
  // A polygon belongs to the box when its middle does; the margin takes in the
  // rounding of the box to whole cells.
  const float margin = 2 * settings().cellSize;
  // For a box 2 wide and cells of 0.2 the margin is 0.4, so middles up to 1.4 from the centre
  // count along that axis.
  const Vec3 half = box.size * 0.5f + Vec3(margin);
  for (int t = 0; t < mesh.getMaxTiles(); ++t) {
    const dtMeshTile* tile = mesh.getTile(t);
    if (!tile || !tile->header) continue;
    const dtPolyRef base = mesh.getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& poly = tile->polys[i];
      if (poly.getType() != DT_POLYTYPE_GROUND || poly.getArea() != kAreaBlockable) continue;
      Vec3 middle{0};
      for (int j = 0; j < poly.vertCount; ++j) middle += vec3(&tile->verts[poly.verts[j] * 3]);
      middle /= static_cast<float>(poly.vertCount);
      // Turning the middle into the box's own frame reduces the test for a rotated box to three
      // comparisons.
      const Vec3 local = toBox * (middle - box.center);
      if (std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z)
        out.push_back(static_cast<uint32_t>(base | static_cast<dtPolyRef>(i)));
    }
  }
  return out;
}

void NavMesh::setPolygonsOpen(const std::vector<uint32_t>& polygons, bool open, bool agentsPass) {
  // The new value replaces the old flags as a whole. agentsPass matters only when shutting, since
  // an open polygon already passes both filters.
  const unsigned short flags = open ? kPolyFlagWalk : agentsPass ? kPolyFlagAgents : 0;
  for (uint32_t p : polygons) mImpl->mesh->setPolyFlags(p, flags);
}

// False for a reference the mesh does not know, and also for a polygon that only agents may still
// walk.
bool NavMesh::polygonOpen(uint32_t polygon) const {
  unsigned short flags = 0;
  return dtStatusSucceed(mImpl->mesh->getPolyFlags(polygon, &flags)) && (flags & kPolyFlagWalk);
}

std::vector<NavMesh::Edge> NavMesh::edges(float lift) const {
  std::vector<Edge> out;
  const dtNavMesh& mesh = *mImpl->mesh;
  for (int t = 0; t < mesh.getMaxTiles(); ++t) {
    const dtMeshTile* tile = mesh.getTile(t);
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& poly = tile->polys[i];
      if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      for (int j = 0; j < poly.vertCount; ++j) {
        // 0 means no neighbour; otherwise it is the neighbour's index plus one, unless DT_EXT_LINK
        // marks a link to another tile. For polygons 3 and 7, polygon 3 stores 8 and keeps the
        // edge, while polygon 7 stores 4 and skips it because 3 < 7.
        const unsigned short nei = poly.neis[j];
        const bool border = nei == 0;
        // An inner edge belongs to both of its polygons: draw it from the lower index.
        if (!border && !(nei & DT_EXT_LINK) && nei - 1 < i) continue;
        const float* a = &tile->verts[poly.verts[j] * 3];
        // The modulo joins the last vertex back to the first, closing the outline.
        const float* b = &tile->verts[poly.verts[(j + 1) % poly.vertCount] * 3];
        out.push_back({vec3(a) + Vec3(0, lift, 0), vec3(b) + Vec3(0, lift, 0), border});
      }
    }
  }
  return out;
}

}  // namespace engine::nav
