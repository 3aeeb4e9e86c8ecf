// Plain types of the navigation module: bake settings, areas and the result
// structs of the mesh queries. No library type appears here or in any other
// public header of engine/nav.
//
// Threading: plain values; copy them freely between threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine::nav {

// What a piece of source geometry is to the agents.
enum class NavArea : uint8_t {
  NotWalkable = 0,  // blocks like a wall and is never walked on (tall furniture, shelves)
  Walkable = 1,     // walked on where flat enough; its sides still block
};

// How the walkable surface is cut into regions before polygons are made.
enum class NavPartition : uint8_t {
  Watershed = 0,  // best polygons, slowest bake (the default)
  Monotone = 1,   // fastest, long thin polygons
  Layers = 2,     // for overlapping floors in tiles
};

// Everything the bake depends on besides the triangles. Lengths in metres unless
// a field says otherwise; the cell-based units are those of Recast's own
// demo, so values tuned there carry over as they are.
struct NavBakeSettings {
  // The agent the mesh is made for.
  float agentRadius = 0.4f;     // the mesh keeps this far from walls
  float agentHeight = 2.0f;     // headroom needed to walk under something
  float agentMaxClimb = 0.4f;   // highest step walked up without a ramp
  float agentMaxSlope = 45.0f;  // degrees; steeper surfaces are not walkable

  // Voxel grid the geometry is rasterised into.
  float cellSize = 0.15f;    // horizontal
  float cellHeight = 0.10f;  // vertical

  // Regions.
  int regionMinSize = 8;     // cells (side of a square): smaller islands are dropped
  int regionMergeSize = 20;  // cells (side of a square): smaller regions merge into neighbours
  NavPartition partition = NavPartition::Watershed;

  // Polygons.
  float edgeMaxLength = 12.0f;        // longest border edge; 0 = no limit
  float edgeMaxError = 1.3f;          // cells: how far a simplified border may stray
  int vertsPerPoly = 6;               // 3..6
  float detailSampleDistance = 6.0f;  // cells between height samples; below 0.9 = none
  float detailSampleMaxError = 1.0f;  // cell heights the detail mesh may stray

  // Span filters: steps onto low obstacles, ledges, spans without headroom.
  bool filterLowHangingObstacles = true;
  bool filterLedgeSpans = true;
  bool filterWalkableLowHeightSpans = true;

  // A copy with every out-of-range value replaced by the nearest valid one;
  // each replacement is described in `fixes` ("cellSize -1 is not > 0; using 0.15").
  NavBakeSettings sanitised(std::vector<std::string>* fixes = nullptr) const;

  friend bool operator==(const NavBakeSettings&, const NavBakeSettings&) = default;
};

// How a path query ended. Only Complete and Partial come with corners.
enum class PathStatus : uint8_t {
  Complete,      // the corners lead from the start to the end point
  Partial,       // the end cannot be reached; the corners lead to the reachable
                 // polygon the search found nearest to it
  StartOffMesh,  // no mesh near the start point
  EndOffMesh,    // no mesh near the end point
  NoMesh,        // the scene has no navigation mesh (not baked, nothing walkable)
};
const char* pathStatusName(PathStatus s);

struct NavPath {
  PathStatus status = PathStatus::NoMesh;
  // The straight path: the start placed on the mesh, every turn, then the end
  // (on the mesh; for Partial, the reachable point nearest the end).
  std::vector<Vec3> corners;
  // Sum of the segment lengths between the corners, in metres.
  float length = 0;

  bool found() const { return status == PathStatus::Complete || status == PathStatus::Partial; }
};

// The result of a nearest-point query.
struct NavPoint {
  bool found = false;  // a point on the mesh lies within the search distance
  Vec3 position{0};    // that point (on the surface of the mesh)
  float distance = 0;  // from the query point to `position`
};

enum class NavRayStatus : uint8_t {
  Clear,         // the ray reached its end on the mesh without leaving it
  Hit,           // the ray met the edge of the walkable mesh (a wall, a drop)
  StartOffMesh,  // no mesh near the start point
  NoMesh,
};

// A ray cast along the surface of the mesh (a straight walk, seen from above).
struct NavRayHit {
  NavRayStatus status = NavRayStatus::NoMesh;
  Vec3 position{0};    // where the walk ends: the hit point, or the end point when Clear
  Vec3 normal{0};      // horizontal normal of the edge that was hit (Hit only)
  float distance = 0;  // horizontal distance walked from the start
};

// Default half extents of the box searched around query points for the mesh
// (x, y, z): generous vertically, so an eye or a hand above the floor still
// finds the floor, never the floor of the storey below (the nearest wins).
inline constexpr Vec3 kDefaultSearchExtents{2.0f, 4.0f, 2.0f};

}  // namespace engine::nav
