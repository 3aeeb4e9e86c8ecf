/*
 * Turns a triangle soup into a Detour navigation tile through the Recast voxel pipeline. The
 * NavBakeInput add functions fill parallel arrays, three indices and one area per triangle, and
 * hash() boils that input down to a key. bakeNavMesh() sanitises the settings, filters and
 * classifies the triangles, then runs the Recast steps in a fixed order, each one consuming what
 * the step before it built. Every exit goes through one lambda that sets the status, the time and
 * the final progress. Bad triangles and bad settings are repaired or dropped with a warning, while
 * a malformed index or area array, an oversized grid or a failing library step ends the bake as
 * Failed.
 */
#include "engine/nav/nav_bake.hpp"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.hpp"
#include "engine/core/mesh_builder.hpp"
#include "engine/nav/internal/detour_mesh.hpp"
#include "engine/nav/internal/hash.hpp"
#include "engine/nav/internal/recast_context.hpp"

namespace engine::nav {

namespace {

// Bump when the bake makes a different mesh from the same input (new steps,
// changed defaults): every cached mesh is then rebaked.
constexpr uint32_t kBakeFormat = 1;

// A grid larger than this is a scale mistake (kilometres at a few cm a cell).
constexpr int64_t kMaxGridCells = 4096ll * 4096ll;

// Shared by the add functions and collectTriangles(), so input filled by hand meets the same test.
// A right triangle with 1 mm legs gives a cross length of 1e-6 and is refused; with 2 mm legs it
// gives 4e-6 and passes. Callers may normalise the cross product afterwards, since its length
// cannot be zero.
bool goodTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
  if (!isFinite(a) || !isFinite(b) || !isFinite(c)) return false;
  // Twice the area; below a square millimetre is nothing a foot can stand on.
  return glm::length(glm::cross(b - a, c - a)) > 2e-6f;
}

// Recast objects come from its own allocator and must go back through the matching rcFree
// function. Making that function a template argument ties each pointer type to its own release
// call, so early returns in the bake leak nothing.
template <class T, void (*Free)(T*)>
struct RcDeleter {
  void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using RcPtr = std::unique_ptr<T, RcDeleter<T, Free>>;

// The box's outline seen from above (the convex hull of its eight corners)
// and its height range: the walkable spans inside become kAreaBlockable.
void markBlocker(rcContext* ctx, const NavBlockerBox& b, rcCompactHeightfield& chf) {
  // A box without volume or with a non-finite centre or size marks nothing and does not fail the
  // bake.
  if (!isFinite(b.center) || !isFinite(b.size) || b.size.x <= 0 || b.size.y <= 0 || b.size.z <= 0)
    return;
  std::vector<Vec2> corners;
  float hmin = FLT_MAX, hmax = -FLT_MAX;
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i choose the sign on each axis: i = 5 (binary 101) is the corner at
    // +x, -y, +z. The offset is turned first and moved afterwards, so the size runs along the
    // box's own axes.
    const Vec3 local((i & 1 ? 0.5f : -0.5f) * b.size.x, (i & 2 ? 0.5f : -0.5f) * b.size.y,
                     (i & 4 ? 0.5f : -0.5f) * b.size.z);
    const Vec3 w = b.center + b.rotation * local;
    hmin = std::min(hmin, w.y);
    hmax = std::max(hmax, w.y);
    // The second component of these 2D points is world z, so c.y and v.y further down mean z, not
    // height.
    const Vec2 xz(w.x, w.z);
    // Upright boxes put two corners on each point of the outline.
    if (std::none_of(corners.begin(), corners.end(),
                     [&](const Vec2& c) { return glm::length(c - xz) < 1e-4f; }))
      corners.push_back(xz);
  }
  // An outline needs three distinct points; with fewer there is no area to mark.
  if (corners.size() < 3) return;
  // Gift wrapping: at most eight points.
  std::vector<Vec2> hull;
  size_t start = 0;
  // The corner with the smallest x, ties broken by the smallest z, is certain to lie on the hull,
  // which gift wrapping needs of its first point.
  for (size_t i = 1; i < corners.size(); ++i)
    if (corners[i].x < corners[start].x ||
        (corners[i].x == corners[start].x && corners[i].y < corners[start].y))
      start = i;
  size_t p = start;
  do {
    hull.push_back(corners[p]);
    // Any corner other than p will do as the first candidate; with at least three corners, the
    // next index is never p itself.
    size_t q = (p + 1) % corners.size();
    for (size_t r = 0; r < corners.size(); ++r) {
      const Vec2 a = corners[q] - corners[p], c = corners[r] - corners[p];
      // A negative cross product means r lies on the outer side of the edge from p to q, so r
      // replaces q. With a = (0, 1) and c = (1, 0) it is 0 * 0 - 1 * 1 = -1 and r wins; the other
      // way round it is +1 and q stays. For points in one line the farther one wins, which leaves
      // points in the middle of an edge out of the hull.
      const float cross = a.x * c.y - a.y * c.x;
      if (cross < 0 || (cross == 0 && glm::length(c) > glm::length(a))) q = r;
    }
    // Wrapping ends on return to the start. The size limit in the loop condition ends it too if
    // rounding makes the walk miss the start and circle among other corners.
    p = q;
  } while (p != start && hull.size() <= corners.size());
  std::vector<float> verts;
  for (const Vec2& v : hull) verts.insert(verts.end(), {v.x, hmin, v.y});
  // Recast tests spans against the x and z of the outline and takes the height range from hmin and
  // hmax, so the y stored in verts does not shape the result. Spans that already have the null
  // area stay null, so a blocker never makes unwalkable ground walkable.
  rcMarkConvexPolyArea(ctx, verts.data(), static_cast<int>(hull.size()), hmin, hmax, kAreaBlockable,
                       chf);
}

}  // namespace

const char* bakeStatusName(BakeStatus s) {
  switch (s) {
    case BakeStatus::Baked: return "baked";
    case BakeStatus::Loaded: return "loaded from the cache";
    case BakeStatus::Empty: return "empty";
    case BakeStatus::Failed: return "failed";
  }
  // Reached only by a value that is none of the enumerators, such as one cast from a stray number.
  return "?";
}

// Works on a copy and leaves the original settings alone. The list of fixes is optional:
// bakeNavMesh() passes one to log it, hash() passes none and only wants the values.
NavBakeSettings NavBakeSettings::sanitised(std::vector<std::string>* fixes) const {
  NavBakeSettings s = *this;
  const NavBakeSettings d;
  auto fix = [&](auto& field, auto value, const char* name, const char* rule) {
    // The message must be built before the assignment below, because it quotes the old value of
    // the field.
    if (fixes) fixes->push_back(fmt::format("{} {} is not {}; using {}", name, field, rule, value));
    field = value;
  };
  auto positive = [&](float& f, float def, const char* name) {
    // Written as !(f > 0) and not f <= 0 so that NaN is caught too, as every comparison with NaN
    // is false. Infinity passes the comparison and needs the isfinite test. The checks below
    // follow the same pattern.
    if (!(f > 0) || !std::isfinite(f)) fix(f, def, name, "> 0");
  };
  positive(s.cellSize, d.cellSize, "cellSize");
  positive(s.cellHeight, d.cellHeight, "cellHeight");
  positive(s.agentHeight, d.agentHeight, "agentHeight");
  if (!(s.agentRadius >= 0) || !std::isfinite(s.agentRadius))
    fix(s.agentRadius, d.agentRadius, "agentRadius", ">= 0");
  if (!(s.agentMaxClimb >= 0) || !std::isfinite(s.agentMaxClimb))
    fix(s.agentMaxClimb, d.agentMaxClimb, "agentMaxClimb", ">= 0");
  // Out-of-range slopes go to the nearest limit, 120 to 90 and -5 to 0, while NaN and infinity
  // have no nearest limit and become 45.
  if (!(s.agentMaxSlope >= 0 && s.agentMaxSlope <= 90))
    fix(s.agentMaxSlope,
        std::clamp(std::isfinite(s.agentMaxSlope) ? s.agentMaxSlope : 45.f, 0.f, 90.f),
        "agentMaxSlope", "within 0..90 degrees");
  if (s.regionMinSize < 0) fix(s.regionMinSize, 0, "regionMinSize", ">= 0");
  if (s.regionMergeSize < 0) fix(s.regionMergeSize, 0, "regionMergeSize", ">= 0");
  // Detour stores polygons with a fixed number of vertex slots and refuses a larger count when the
  // tile is created, so 12 becomes 6 here and 2 becomes 3.
  if (s.vertsPerPoly < 3 || s.vertsPerPoly > DT_VERTS_PER_POLYGON)
    fix(s.vertsPerPoly, std::clamp(s.vertsPerPoly, 3, DT_VERTS_PER_POLYGON), "vertsPerPoly",
        "within 3..6");
  if (!(s.edgeMaxLength >= 0) || !std::isfinite(s.edgeMaxLength))
    fix(s.edgeMaxLength, d.edgeMaxLength, "edgeMaxLength", ">= 0");
  if (!(s.edgeMaxError >= 0) || !std::isfinite(s.edgeMaxError))
    fix(s.edgeMaxError, d.edgeMaxError, "edgeMaxError", ">= 0");
  if (!(s.detailSampleDistance >= 0) || !std::isfinite(s.detailSampleDistance))
    fix(s.detailSampleDistance, d.detailSampleDistance, "detailSampleDistance", ">= 0");
  if (!(s.detailSampleMaxError >= 0) || !std::isfinite(s.detailSampleMaxError))
    fix(s.detailSampleMaxError, d.detailSampleMaxError, "detailSampleMaxError", ">= 0");
  // The comparison relies on Layers having the highest value in the enum; a partition added after
  // it would be turned into Watershed until this check is changed.
  if (static_cast<uint8_t>(s.partition) > static_cast<uint8_t>(NavPartition::Layers)) {
    if (fixes)
      fixes->push_back(
          fmt::format("partition {} is not watershed, monotone or layers; using "
                      "watershed",
                      static_cast<int>(s.partition)));
    s.partition = NavPartition::Watershed;
  }
  return s;
}

size_t NavBakeInput::addTriangle(const Vec3& a, const Vec3& b, const Vec3& c, NavArea area) {
  // The return value counts skipped triangles, as in addMesh(), so 1 means refused and 0 means
  // added. A refused triangle leaves all three arrays untouched.
  if (!goodTriangle(a, b, c)) return 1;
  const auto base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  indices.insert(indices.end(), {base, base + 1, base + 2});
  areas.push_back(area);
  return 0;
}

size_t NavBakeInput::addMesh(const Mesh& mesh, const Mat4& toWorld, NavArea area) {
  // Mesh indices start at zero, so each is shifted by the number of vertices already present. All
  // the mesh's vertices are appended up front, even those used only by skipped triangles; such
  // vertices stay unreferenced and do not affect the bake's bounds.
  const auto base = static_cast<uint32_t>(vertices.size());
  vertices.reserve(vertices.size() + mesh.vertices.size());
  for (const Vertex& v : mesh.vertices) vertices.push_back(Vec3(toWorld * Vec4(v.position, 1)));
  // A mirroring matrix turns clockwise into counter-clockwise: swap to keep the facing.
  const bool mirrored = glm::determinant(Mat3(toWorld)) < 0;
  // Whole triangles only: one or two indices left over at the end are ignored and not counted as
  // skipped.
  const size_t count = mesh.indices.size() / 3;
  const size_t n = mesh.vertices.size();
  size_t skipped = 0;
  indices.reserve(indices.size() + count * 3);
  for (size_t t = 0; t < count; ++t) {
    uint32_t a = mesh.indices[3 * t], b = mesh.indices[3 * t + 1], c = mesh.indices[3 * t + 2];
    // The range tests must come first, since goodTriangle() reads the vertices at these indices.
    // They compare with the mesh's own vertex count, before base is added.
    if (a >= n || b >= n || c >= n ||
        !goodTriangle(vertices[base + a], vertices[base + b], vertices[base + c])) {
      ++skipped;
      continue;
    }
    if (mirrored) std::swap(b, c);
    indices.insert(indices.end(), {base + a, base + b, base + c});
    areas.push_back(area);
  }
  return skipped;
}

size_t NavBakeInput::addBox(const Vec3& center, const Vec3& size, const Quat& rotation,
                            NavArea area) {
  // One unit box serves all calls. It is built on the first call, and C++ makes that
  // initialisation safe when several threads arrive at once.
  static const std::shared_ptr<Mesh> unit = MeshBuilder().box(Vec3(0), Vec3(1)).build();
  // Read from right to left: scale along the box's own axes, then turn, then move to the centre.
  // Scaling after the turn would shear a rotated box.
  Mat4 m = glm::translate(Mat4(1), center) * glm::mat4_cast(rotation) * glm::scale(Mat4(1), size);
  return addMesh(*unit, m, area);
}

// The order and the set of values fed in define the key, so changing either gives every input a
// new one. A new setting that affects the mesh has to be added here, or two different bakes would
// share a key. The name is left out because it only appears in log lines.
uint64_t NavBakeInput::hash() const {
  Hasher h;
  h.value(kBakeFormat);
  h.value(DT_NAVMESH_VERSION);
  // Each array is preceded by its length, so data cannot move from the end of one array to the
  // start of the next and still feed the same bytes to the hash.
  h.value(static_cast<uint64_t>(vertices.size()));
  h.bytes(vertices.data(), vertices.size() * sizeof(Vec3));
  h.value(static_cast<uint64_t>(indices.size()));
  h.bytes(indices.data(), indices.size() * sizeof(uint32_t));
  h.value(static_cast<uint64_t>(areas.size()));
  h.bytes(areas.data(), areas.size() * sizeof(NavArea));
  // Without blockers the key is what it was before they existed: caches stay good.
  if (!blockers.empty()) h.value(static_cast<uint64_t>(blockers.size()));
  for (const NavBlockerBox& b : blockers) {
    h.bytes(&b.center, sizeof b.center);
    h.bytes(&b.size, sizeof b.size);
    h.bytes(&b.rotation, sizeof b.rotation);
  }
  // Sanitised first, so settings that are repaired to the same values give the same key: a NaN
  // cellSize hashes like the default one.
  const NavBakeSettings s = settings.sanitised();
  for (float f :
       {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
        s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError})
    h.value(f);
  for (int i : {s.regionMinSize, s.regionMergeSize, s.vertsPerPoly}) h.value(i);
  h.value(s.partition);
  for (bool b : {s.filterLowHangingObstacles, s.filterLedgeSpans, s.filterWalkableLowHeightSpans})
    h.value(b);
  return h.digest();
}

namespace {

// The triangles Recast is given, their areas and their bounds.
struct BakeSource {
  // Three entries here go with one entry in areas. The indices still point into the input's full
  // vertex array, which is why no vertices are copied.
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  // Starts inside out, so the first accepted triangle sets both corners. Without any triangle the
  // bounds are meaningless, and bakeNavMesh() returns before using them.
  Vec3 bmin{FLT_MAX}, bmax{-FLT_MAX};
  int walkable = 0;
};

// Expects one area per triangle, which bakeNavMesh() checks beforehand; areas[t] is read here
// without a test. Adds to `skipped` and does not reset it.
BakeSource collectTriangles(const NavBakeInput& input, const NavBakeSettings& s, int& skipped) {
  const size_t triangles = input.indices.size() / 3;
  BakeSource out;
  // The y of a unit normal is the cosine of the slope, so one comparison per triangle is enough.
  // With a limit of 45 degrees this is about 0.707; a 60 degree ramp has a normal y of 0.5 and is
  // too steep.
  const float walkableY = std::cos(s.agentMaxSlope * kDegToRad);
  out.tris.reserve(triangles * 3);
  out.areas.reserve(triangles);
  const size_t vertexCount = input.vertices.size();
  for (size_t t = 0; t < triangles; ++t) {
    const uint32_t i0 = input.indices[3 * t], i1 = input.indices[3 * t + 1],
                   i2 = input.indices[3 * t + 2];
    if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) {
      ++skipped;
      continue;
    }
    const Vec3 &a = input.vertices[i0], &b = input.vertices[i1], &c = input.vertices[i2];
    if (!goodTriangle(a, b, c)) {
      ++skipped;
      continue;
    }
    // Steep and non-walkable triangles are kept with the null area and not dropped: they still
    // fill voxels, so walls and ceilings limit the space around the floors.
    unsigned char area = RC_NULL_AREA;
    if (input.areas[t] == NavArea::Walkable) {
      // The winding decides which side is up: a = (0, 0, 0), b = (0, 0, 1), c = (1, 0, 0) gives
      // the normal (0, 1, 0), a floor. Swapping b and c turns it into a ceiling with y = -1, which
      // is never walkable.
      const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
      if (n.y > walkableY) area = kAreaGround;
    }
    out.walkable += area != RC_NULL_AREA;
    out.tris.insert(out.tris.end(),
                    {static_cast<int>(i0), static_cast<int>(i1), static_cast<int>(i2)});
    out.areas.push_back(area);
    for (const Vec3* p : {&a, &b, &c}) {
      out.bmin = glm::min(out.bmin, *p);
      out.bmax = glm::max(out.bmax, *p);
    }
  }
  return out;
}

rcConfig recastConfig(const NavBakeSettings& s, const Vec3& bmin, const Vec3& bmax) {
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // World sizes become whole cells, rounded to the strict side: height and radius up, climb down.
  // With cells of 0.25 m, a height of 1.8 (7.2 cells) becomes 8, a climb of 0.4 (1.6 cells)
  // becomes 1 and a radius of 0.4 becomes 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  // Counted in cells. Zero tells Recast not to split long edges.
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The settings give the side of a square in cells, Recast wants its area: 8 becomes 64 cells.
  cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
  cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
  cfg.maxVertsPerPoly = s.vertsPerPoly;
  // The setting is a multiple of the cell size, so 6 with cells of 0.25 m samples every 1.5 m.
  // Below 0.9 it becomes 0, which turns off height sampling inside polygons.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : s.cellSize * s.detailSampleDistance;
  cfg.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
  std::memcpy(cfg.bmin, fp(bmin), sizeof cfg.bmin);
  std::memcpy(cfg.bmax, fp(bmax), sizeof cfg.bmax);
  // A surface's voxel top is rounded up to the next cell height: start the
  // grid just above a whole number of cells, so floors at whole multiples of
  // the cell height (0, 3, 4 m) come out at their true height instead of up
  // to a cell above it — agents then stand on the floor, not over it.
  cfg.bmin[1] = std::floor(bmin.y / cfg.ch) * cfg.ch + cfg.ch * 0.01f;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  return cfg;
}

// Only borrows the arrays of both meshes, so they must outlive the dtCreateNavMeshData() call.
// Fields not set here stay zero, which gives a single tile at grid position 0, 0 without off-mesh
// connections.
dtNavMeshCreateParams tileParams(const rcPolyMesh& pmesh, const rcPolyMeshDetail& dmesh,
                                 const rcConfig& cfg, const NavBakeSettings& s) {
  dtNavMeshCreateParams params{};
  params.verts = pmesh.verts;
  params.vertCount = pmesh.nverts;
  params.polys = pmesh.polys;
  params.polyAreas = pmesh.areas;
  params.polyFlags = pmesh.flags;
  params.polyCount = pmesh.npolys;
  params.nvp = pmesh.nvp;
  params.detailMeshes = dmesh.meshes;
  params.detailVerts = dmesh.verts;
  params.detailVertsCount = dmesh.nverts;
  params.detailTris = dmesh.tris;
  params.detailTriCount = dmesh.ntris;
  // Detour takes the agent's sizes in world units, so these come from the settings and not from
  // the cell counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  std::memcpy(params.bmin, pmesh.bmin, sizeof params.bmin);
  std::memcpy(params.bmax, pmesh.bmax, sizeof params.bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  return params;
}

void filterSpans(rcContext* ctx, const rcConfig& cfg, const NavBakeSettings& s,
                 rcHeightfield& solid) {
  // This filter comes first because it makes spans walkable again, such as a low kerb above a
  // walkable floor. The two below only take walkability away, and running them earlier would let
  // this one undo part of their work.
  if (s.filterLowHangingObstacles)
    rcFilterLowHangingWalkableObstacles(ctx, cfg.walkableClimb, solid);
  if (s.filterLedgeSpans) rcFilterLedgeSpans(ctx, cfg.walkableHeight, cfg.walkableClimb, solid);
  if (s.filterWalkableLowHeightSpans)
    rcFilterWalkableLowHeightSpans(ctx, cfg.walkableHeight, solid);
}

bool buildRegions(rcContext* ctx, const rcConfig& cfg, NavPartition partition,
                  rcCompactHeightfield& chf) {
  switch (partition) {
    case NavPartition::Watershed:
      // Watershed is the only partition here that needs the distance field, so it is built just
      // for this case. The 0 passed in all three cases is the border size: a single tile has no
      // neighbours to overlap.
      return rcBuildDistanceField(ctx, chf) &&
             rcBuildRegions(ctx, chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    case NavPartition::Monotone:
      return rcBuildRegionsMonotone(ctx, chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    case NavPartition::Layers: return rcBuildLayerRegions(ctx, chf, 0, cfg.minRegionArea);
  }
  // For values outside the enum, which the caller reports as a failed step; sanitised settings
  // never get here.
  return false;
}

// Takes the tile Detour made (and frees it).
std::shared_ptr<NavMeshData> meshData(unsigned char* tileData, int tileSize,
                                      const rcPolyMesh& pmesh, const rcConfig& cfg,
                                      const NavBakeSettings& s, uint64_t hash) {
  auto data = std::make_shared<NavMeshData>();
  // The tile must be copied before it is freed, and freed with dtFree() because Detour allocated
  // it. After this the result owns plain bytes and the caller's pointer is dead.
  data->tile.assign(tileData, tileData + tileSize);
  dtFree(tileData);
  data->inputHash = hash;
  data->settings = s;
  data->polygons = pmesh.npolys;
  data->vertices = pmesh.nverts;
  Bounds b{Vec3(FLT_MAX), Vec3(-FLT_MAX)};
  for (int i = 0; i < pmesh.nverts; ++i) {
    // Polygon vertices are stored as whole cells from the mesh's minimum corner. With a minimum x
    // of -10 and cells of 0.25 m, a stored 40 is world x = -10 + 40 * 0.25 = 0.
    const unsigned short* v = &pmesh.verts[i * 3];
    b.encapsulate(Vec3(pmesh.bmin[0] + v[0] * cfg.cs, pmesh.bmin[1] + v[1] * cfg.ch,
                       pmesh.bmin[2] + v[2] * cfg.cs));
  }
  data->bounds = b;
  return data;
}

}  // namespace

NavBakeResult bakeNavMesh(const NavBakeInput& input, const NavProgress& progress) {
  using Clock = std::chrono::steady_clock;
  const auto began = Clock::now();
  const std::string name = input.name.empty() ? std::string("(unnamed)") : input.name;
  auto report = [&](float f) {
    if (progress) progress(f);
  };
  NavBakeResult result;
  // Used by every exit, so status, message, time and the closing progress of 1 cannot get out of
  // step. It changes the shared result and returns a copy of it, so data set earlier is included.
  auto finish = [&](BakeStatus status, std::string message) {
    result.status = status;
    result.message = std::move(message);
    result.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    if (status == BakeStatus::Failed) errorf("nav bake {}: {}", name, result.message);
    if (status == BakeStatus::Empty) warnf("nav bake {}: {}", name, result.message);
    report(1.0f);
    return result;
  };

  std::vector<std::string> fixes;
  const NavBakeSettings s = input.settings.sanitised(&fixes);
  for (const std::string& f : fixes) warnf("nav bake {}: {}", name, f);

  const size_t triangles = input.indices.size() / 3;
  // Both tests are needed: 7 indices make 2 whole triangles, so 2 areas would match although one
  // index is left over.
  if (input.areas.size() != triangles || input.indices.size() % 3 != 0)
    return finish(BakeStatus::Failed,
                  fmt::format("{} indices make {} triangles but there are {} areas; expected "
                              "three indices and one area per triangle",
                              input.indices.size(), triangles, input.areas.size()));

  // Triangles Recast can take: good ones, each with its Recast area.
  const BakeSource src = collectTriangles(input, s, result.skippedTriangles);
  if (result.skippedTriangles > 0)
    warnf("nav bake {}: {} triangles skipped (degenerate, not finite or bad indices)", name,
          result.skippedTriangles);
  // Later steps count on this exit: at least one accepted triangle means the bounds are real and
  // the vertex array is not empty when its first element is addressed.
  if (src.tris.empty()) return finish(BakeStatus::Empty, "no source geometry to bake");
  if (src.walkable == 0)
    return finish(BakeStatus::Empty,
                  "no walkable surface (every triangle is too steep or "
                  "marked not walkable)");
  report(0.05f);

  rcConfig cfg = recastConfig(s, src.bmin, src.bmax);
  // One factor is widened first so the product cannot overflow 32 bits. The limit is on the total
  // and not on each side, so 8192 x 2048 cells still pass. It has to run before the height field
  // is created, whose memory grows with this number.
  if (static_cast<int64_t>(cfg.width) * cfg.height > kMaxGridCells)
    return finish(BakeStatus::Failed,
                  fmt::format("the geometry spans {} x {} cells of {} m; expected at most 4096 x "
                              "4096 (raise cellSize or check the scale of the sources)",
                              cfg.width, cfg.height, cfg.cs));

  RecastContext ctx(name);
  // Prefers the last error gathered by the context, and falls back to the step's name alone when
  // Recast reported nothing.
  auto recastFailed = [&](const char* step) {
    return finish(BakeStatus::Failed, ctx.lastError().empty()
                                          ? fmt::format("{} failed", step)
                                          : fmt::format("{} failed: {}", step, ctx.lastError()));
  };

  // 1. Rasterise the triangles into a voxel height field.
  RcPtr<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
  if (!solid ||
      !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return recastFailed("creating the height field");
  const int verts = static_cast<int>(input.vertices.size());
  // Passes the vertices as a flat float array, which relies on Vec3 being three packed floats. The
  // climb is the merge threshold: where spans join and their tops lie within it, the walkable area
  // wins over the null one.
  if (!rcRasterizeTriangles(&ctx, &input.vertices[0].x, verts, src.tris.data(), src.areas.data(),
                            static_cast<int>(src.areas.size()), *solid, cfg.walkableClimb))
    return recastFailed("rasterising");
  report(0.35f);

  // 2. Drop what an agent cannot stand on.
  filterSpans(&ctx, cfg, s, *solid);
  report(0.45f);

  // 3. Walkable spans, kept `agentRadius` from every edge.
  RcPtr<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return recastFailed("building the compact height field");
  // The compact field holds its own copy of what later steps need, so the larger voxel field can
  // be released early to lower peak memory.
  solid.reset();
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return recastFailed("eroding");
  // Blockers are marked after eroding, on ground that is already clear of walls, and before the
  // regions are built, since the region step reads the span areas to keep the blockable surface
  // apart.
  for (const NavBlockerBox& b : input.blockers) markBlocker(&ctx, b, *chf);
  report(0.55f);

  // 4. Regions.
  if (!buildRegions(&ctx, cfg, s.partition, *chf)) return recastFailed("building regions");
  report(0.75f);

  // 5. Region outlines, then convex polygons, then the height detail.
  RcPtr<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return recastFailed("tracing contours");
  RcPtr<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
    return recastFailed("building polygons");
  // Walkable triangles in the input do not guarantee polygons: filtering, eroding by the agent's
  // radius or the minimum region size can remove everything. That is a valid outcome, so it ends
  // as Empty and not as Failed.
  if (pmesh->npolys == 0)
    return finish(BakeStatus::Empty, "no walkable surface large enough for the agent");
  report(0.85f);
  RcPtr<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                       cfg.detailSampleMaxError, *dmesh))
    return recastFailed("building the detail mesh");
  // Only now can the compact field go, because the detail step samples its heights.
  chf.reset();
  cset.reset();
  report(0.95f);

  // 6. The Detour tile.
  for (int i = 0; i < pmesh->npolys; ++i)
    pmesh->flags[i] = pmesh->areas[i] != RC_NULL_AREA ? kPolyFlagWalk : 0;
  dtNavMeshCreateParams params = tileParams(*pmesh, *dmesh, cfg, s);
  unsigned char* tileData = nullptr;
  int tileSize = 0;
  if (!dtCreateNavMeshData(&params, &tileData, &tileSize))
    return finish(BakeStatus::Failed,
                  fmt::format("the mesh has {} vertices and {} polygons, more than one tile "
                              "holds (65535); raise cellSize",
                              pmesh->nverts, pmesh->npolys));

  // meshData() takes over tileData and frees it. The data is stored before finish() runs.
  result.data = meshData(tileData, tileSize, *pmesh, cfg, s, input.hash());
  // The returned copy is not needed here; the call fills in the status and the time, which the log
  // line below reads.
  finish(BakeStatus::Baked, {});
  logDebug(fmt::format("nav bake {}: {} polygons from {} triangles in {:.1f} ms", name,
                       pmesh->npolys, src.areas.size(), result.milliseconds));
  return result;
}

}  // namespace engine::nav
