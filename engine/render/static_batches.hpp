// Static batching: the static MeshRenderers (MeshRenderer::isStatic) of one
// material are merged, in world space, into one mesh per cell (8 m by
// default), so the level draws in a few calls. Inside a batch the triangles
// are grouped into clusters (one 2 m sub-cell, one facing direction) that
// the renderer culls on their own: a batch's draw holds only the clusters
// in view that face the eye, so a 16 m cell around the player costs what
// the player can see of it. CPU only (the GL renderer uploads the merged
// meshes); the batches follow the registry: a member that moves, is
// disabled, changes its mesh or material, or gets its own material copy
// leaves them at the next update. In a scene with areas (area_graph.hpp)
// each cluster also holds only triangles of the same areas, so a view
// draws the clusters of the areas it reaches. Threading: main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/mesh.hpp"
#include "engine/render/area_graph.hpp"
#include "engine/render/frame_prep.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_settings.hpp"

namespace engine::render {

class RenderRegistry;
class MeshRenderer;
class Renderer;

// A run of a batch's index list that culling keeps or drops as a whole.
struct BatchCluster {
  uint32_t firstIndex = 0, indexCount = 0;
  // Its own run of the vertices (a vertex two clusters share is copied).
  uint32_t firstVertex = 0, vertexCount = 0;
  Bounds bounds;
  // Every triangle's front faces nearest this axis (0 +x, 1 -x, 2 +y, 3 -y,
  // 4 +z, 5 -z), or -1 (degenerate triangles): never dropped for facing.
  int8_t facing = -1;
  // How far the fronts lean off that axis: max (|n.u| + |n.v|) / |n.axis|
  // over the triangles (0 for walls and floors built square; clusters keep
  // square, slight and steep leans apart so a wall's test stays tight).
  float lean = 0;
  // The areas every one of its triangles' boxes overlaps.
  AreaSet areas;
};

struct StaticBatch {
  std::shared_ptr<Mesh> mesh;  // world space, triangles ordered by cluster
  Material* material = nullptr;
  Bounds bounds;
  std::vector<MeshRenderer*> members;
  std::vector<BatchCluster> clusters;
};

// Orders `mesh`'s triangles by cluster (`cell`-metre sub-cells, one facing
// and, with `areas`, one set of areas each; the order inside a cluster is
// kept), gives each cluster its own run of vertices, and describes the clusters.
std::vector<BatchCluster> clusterTriangles(Mesh& mesh, float cell,
                                           const AreaGraph* areas = nullptr);

// True when no triangle of `c` can show its front to `eye`: all face one
// axis and the eye is behind every one of them.
bool facesAway(const BatchCluster& c, const Vec3& eye);

// The clusters of `batch` that `frustum` sees (through `areas`, when given)
// and, with `eye`, that face it (no eye: both sides count, as for a shadow
// map). Appends their indices.
void visibleClusters(const StaticBatch& batch, const Frustum& frustum, const Vec3* eye,
                     std::vector<uint32_t>& out, const AreaView* areas = nullptr);

class StaticBatcher {
 public:
  static constexpr float kClusterCell = 2;  // metres

  // Brings the batches up to date (cells of `cell` metres, clusters by the
  // areas of `areas` when given); true when they were rebuilt.
  bool update(RenderRegistry& registry, float cell = SceneLook::defaults().batchCell,
              const AreaGraph* areas = nullptr);
  const std::vector<StaticBatch>& batches() const { return mBatches; }
  bool isBatched(const Renderer* r) const { return mBatched.count(r) > 0; }
  // Rebuilds so far (tests, stats).
  int rebuilds() const { return mRebuilds; }

 private:
  struct Member {
    MeshRenderer* renderer;
    const Material* material;
    const Mesh* mesh;
    uint32_t meshVersion;
    uint32_t transformVersion;  // a quick test; `world` says whether it moved
    Mat4 world;                 // where it was merged
    // The same renderer, mesh and material in the same place.
    bool same(const Member& o) const {
      return renderer == o.renderer && material == o.material && mesh == o.mesh &&
             meshVersion == o.meshVersion && samePlace(world, o.world);
    }
  };
  // Within float noise: a rotation set again from its angles lands 1e-7 off.
  static bool samePlace(const Mat4& a, const Mat4& b);
  void gather(RenderRegistry& registry, std::vector<Member>& out) const;
  void rebuild();

  float mCell = 0;  // none yet
  const AreaGraph* mAreas = nullptr;
  uint64_t mAreasVersion = 0;
  uint64_t mMembership = ~0ull;
  std::vector<Member> mMembers, mGathered;
  std::vector<StaticBatch> mBatches;
  std::unordered_set<const Renderer*> mBatched;
  int mRebuilds = 0;
};

}  // namespace engine::render
