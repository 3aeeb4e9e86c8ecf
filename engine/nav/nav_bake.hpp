// The navigation bake: world-space triangles with an area each, plus the
// settings, become a navigation mesh (NavMeshData, plain bytes that the cache
// stores and NavMesh/NavWorld load).
//
// The bake is split so that a scene load can run it behind a progress bar:
//   1. collectNavInput(scene)   (nav_scene.hpp)  main thread, cheap copy
//   2. bakeNavMesh(input) or loadOrBake(input, cache) (nav_cache.hpp)
//                                                any thread, pure
//   3. scene.system<NavWorld>().install(result.data)  main thread
//
// Threading: NavBakeInput and NavMeshData are plain values; bakeNavMesh()
// touches nothing else and may run on any thread, several at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/mesh.hpp"
#include "engine/nav/nav_types.hpp"

namespace engine::nav {

// A box that can close the way (a locked door, a chained gate): the bake keeps
// the walkable surface inside it as polygons of their own, so the way can be
// shut and opened at run time without a bake (NavMeshBlocker, nav_scene.hpp).
struct NavBlockerBox {
  Vec3 center{0};
  Vec3 size{1};  // full extents along the box's own axes
  Quat rotation{1, 0, 0, 0};
  friend bool operator==(const NavBlockerBox&, const NavBlockerBox&) = default;
};

// The input of a bake: a triangle soup in world space.
struct NavBakeInput {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;  // three per triangle, clockwise seen from the walkable side
  std::vector<NavArea> areas;     // one per triangle
  std::vector<NavBlockerBox> blockers;
  NavBakeSettings settings;
  std::string name;  // what log lines call it ("scene 'game'")

  size_t triangleCount() const { return areas.size(); }
  // The add functions leave out triangles that are degenerate, not finite or
  // index past the vertices, and say how many they left out.
  size_t addTriangle(const Vec3& a, const Vec3& b, const Vec3& c, NavArea area);
  // Appends a mesh placed by `toWorld` (a mirroring matrix keeps floors facing up).
  size_t addMesh(const Mesh& mesh, const Mat4& toWorld, NavArea area);
  // A box of full extents `size`, turned by `rotation` about its centre.
  size_t addBox(const Vec3& center, const Vec3& size, const Quat& rotation, NavArea area);

  // A hash of everything the bake reads (triangles, areas, blockers, sanitised
  // settings, data format). Equal inputs give equal hashes on every run of one build.
  uint64_t hash() const;
};

// A baked navigation mesh. Immutable once made; shared between the cache,
// the scene's NavWorld and anyone who wants to save it.
struct NavMeshData {
  std::vector<uint8_t> tile;  // the mesh itself, in the navigation library's format
  uint64_t inputHash = 0;     // NavBakeInput::hash() of what it was baked from
  NavBakeSettings settings;   // what it was baked with (sanitised)
  Bounds bounds;              // of the walkable polygons
  int polygons = 0;
  int vertices = 0;
};

enum class BakeStatus : uint8_t {
  Baked,   // made now from the input
  Loaded,  // read from the cache, the input unchanged
  Empty,   // nothing walkable in the input: no mesh (agents stay put, paths say NoMesh)
  Failed,  // the bake could not finish; `message` says why
};
const char* bakeStatusName(BakeStatus s);

struct NavBakeResult {
  BakeStatus status = BakeStatus::Failed;
  std::shared_ptr<const NavMeshData> data;  // set for Baked and Loaded
  std::string message;                      // for Empty and Failed: why
  double milliseconds = 0;                  // the bake, or the cache load
  int skippedTriangles = 0;                 // degenerate, not finite or bad indices

  bool ok() const { return status == BakeStatus::Baked || status == BakeStatus::Loaded; }
};

// Called with 0..1 as the bake goes (from the baking thread).
using NavProgress = std::function<void(float)>;

// Bakes one mesh covering the whole input. Bad triangles are skipped and
// counted (one log line names the input); bad settings are sanitised (one log
// line per fix).
NavBakeResult bakeNavMesh(const NavBakeInput& input, const NavProgress& progress = {});

}  // namespace engine::nav
