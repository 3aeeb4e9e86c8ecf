#include "engine/render/static_batches.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/mesh_builder.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/render_registry.hpp"
#include "engine/render/renderer.hpp"

namespace engine::render {

void StaticBatcher::gather(RenderRegistry& reg, std::vector<Member>& out) const {
  out.clear();
  for (Renderer* r : reg.renderers) {
    if (r->kind() != RendererKind::Mesh) continue;
    auto* mr = static_cast<MeshRenderer*>(r);
    if (!mr->isStatic) continue;
    const Material* m = mr->drawnMaterial();
    const Mesh* mesh = mr->mesh();
    // Glass and glows sort per object; only opaque surfaces merge.
    if (!m || !mesh || mesh->indices.empty() ||
        (m->shader != ShaderKind::Lit && m->shader != ShaderKind::Unlit) || mr->hasOwnMaterial())
      continue;
    out.push_back(
        {mr, m, mesh, mesh->version, mr->transform().version(), mr->transform().localToWorld()});
  }
  std::sort(out.begin(), out.end(),
            [](const Member& a, const Member& b) { return a.renderer < b.renderer; });
}

bool StaticBatcher::samePlace(const Mat4& a, const Mat4& b) {
  constexpr float kNoise = 1e-5f;  // metres, and parts of a unit axis
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (std::abs(a[c][r] - b[c][r]) > kNoise) return false;
  return true;
}

bool StaticBatcher::update(RenderRegistry& reg, float cell, const AreaGraph* areas) {
  cell = std::max(cell, 1.0f);
  const uint64_t areasVersion = areas ? areas->version() : 0;
  bool changed = cell != mCell || areas != mAreas || areasVersion != mAreasVersion;
  mCell = cell;
  mAreas = areas;
  mAreasVersion = areasVersion;
  if (reg.membership != mMembership) {
    mMembership = reg.membership;
    // Gathered into kept room: renderers come and go often (flicker, hands).
    gather(reg, mGathered);
    const bool same =
        std::equal(mGathered.begin(), mGathered.end(), mMembers.begin(), mMembers.end(),
                   [](const Member& a, const Member& b) { return a.same(b); });
    // The same: each keeps the place it was merged at, so noise never adds up.
    if (same)
      for (size_t i = 0; i < mMembers.size(); ++i) mGathered[i].world = mMembers[i].world;
    mMembers.swap(mGathered);
    changed = changed || !same;
  } else {
    // Same members: did one move, or change its mesh or material? A
    // transform touched but left where it was (a start() that re-parents or
    // sets the same pose) keeps the batches.
    for (Member& m : mMembers) {
      const Transform& t = m.renderer->transform();
      if (m.transformVersion != t.version()) {
        m.transformVersion = t.version();
        if (!samePlace(t.localToWorld(), m.world)) changed = true;
      }
      if (m.material != m.renderer->drawnMaterial() || m.mesh != m.renderer->mesh() ||
          (m.mesh && m.meshVersion != m.mesh->version))
        changed = true;
      if (changed) break;
    }
    if (changed) gather(reg, mMembers);
  }
  if (changed) rebuild();
  return changed;
}

void StaticBatcher::rebuild() {
  ++mRebuilds;
  mBatches.clear();
  mBatched.clear();
  using Key = std::tuple<const Material*, int, int, int>;
  std::map<Key, std::vector<const Member*>> groups;
  for (const Member& m : mMembers) {
    Bounds b;
    if (!m.renderer->worldBounds(b)) continue;
    const Vec3 c = b.center() / mCell;
    groups[{m.material, static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
            static_cast<int>(std::floor(c.z))}]
        .push_back(&m);
  }
  for (auto& [key, members] : groups) {
    MeshBuilder builder;
    StaticBatch batch;
    batch.material = const_cast<Material*>(std::get<0>(key));
    for (const Member* m : members) {
      builder.merge(*m->mesh, m->renderer->transform().localToWorld());
      batch.members.push_back(m->renderer);
      mBatched.insert(m->renderer);
    }
    batch.mesh = builder.build();
    batch.bounds = batch.mesh->bounds();
    batch.clusters = clusterTriangles(*batch.mesh, kClusterCell, mAreas);
    mBatches.push_back(std::move(batch));
  }
}

std::vector<BatchCluster> clusterTriangles(Mesh& mesh, float cell, const AreaGraph* areas) {
  cell = std::max(cell, 0.01f);
  const auto& v = mesh.vertices;
  std::vector<uint32_t>& idx = mesh.indices;
  struct Tri {
    int8_t facing, slant;
    int cx, cy, cz;
    uint32_t at;  // first index
    float lean;
    uint64_t areaKey;
    AreaSet areas;
  };
  std::vector<Tri> tris;
  tris.reserve(idx.size() / 3);
  for (uint32_t i = 0; i + 2 < idx.size(); i += 3) {
    const Vec3 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
    // The front's normal: clockwise from the front in a left-handed space.
    const Vec3 n = glm::cross(b - a, c - a);
    const Vec3 m = glm::abs(n);
    const int axis = m.x >= m.y && m.x >= m.z ? 0 : (m.y >= m.z ? 1 : 2);
    const float along = m[axis], across = m[(axis + 1) % 3] + m[(axis + 2) % 3];
    Tri t{-1, 0, 0, 0, 0, i, 0, ~0ull, AreaSet{}};
    if (areas && !areas->empty()) {
      Bounds box{glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c))};
      t.areas = areas->areasOf(box);
      t.areaKey = t.areas.key();
    }
    // Facing its nearest axis, grouped by how far it leans off it: walls and
    // floors built square (within ~5 degrees) keep the tightest test.
    if (along > 0) {
      t.facing = static_cast<int8_t>(axis * 2 + (n[axis] > 0 ? 0 : 1));
      t.lean = across / along;
      t.slant = static_cast<int8_t>(t.lean <= 0.09f ? 0 : t.lean <= 0.6f ? 1 : 2);
    }
    const Vec3 centre = (a + b + c) / (3.0f * cell);
    t.cx = static_cast<int>(std::floor(centre.x));
    t.cy = static_cast<int>(std::floor(centre.y));
    t.cz = static_cast<int>(std::floor(centre.z));
    tris.push_back(t);
  }
  auto key = [](const Tri& t) {
    return std::tuple(t.areaKey, t.facing, t.slant, t.cx, t.cy, t.cz);
  };
  std::stable_sort(tris.begin(), tris.end(),
                   [&](const Tri& x, const Tri& y) { return key(x) < key(y); });
  std::vector<uint32_t> ordered;
  ordered.reserve(idx.size());
  std::vector<Vertex> verts;
  verts.reserve(v.size());
  // Where each old vertex went in the current cluster (its first vertex
  // or more: not yet).
  std::vector<uint32_t> placed(v.size(), 0);
  std::vector<BatchCluster> out;
  for (size_t i = 0; i < tris.size(); ++i) {
    const Tri& t = tris[i];
    if (i == 0 || key(t) != key(tris[i - 1])) {
      BatchCluster c;
      c.firstIndex = static_cast<uint32_t>(ordered.size());
      c.firstVertex = static_cast<uint32_t>(verts.size());
      c.facing = t.facing;
      c.areas = t.areas;
      c.bounds.min = c.bounds.max = v[idx[t.at]].position;
      out.push_back(c);
    }
    BatchCluster& c = out.back();
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t old = idx[t.at + k];
      if (placed[old] <= c.firstVertex) {
        placed[old] = static_cast<uint32_t>(verts.size()) + 1;
        verts.push_back(v[old]);
      }
      ordered.push_back(placed[old] - 1);
      c.bounds.encapsulate(v[old].position);
    }
    c.indexCount += 3;
    c.vertexCount = static_cast<uint32_t>(verts.size()) - c.firstVertex;
    c.lean = std::max(c.lean, t.lean);
  }
  // Shared vertices copied per cluster grow `verts` past its reserve: the
  // batch keeps these for its life, so not the doubling's slack.
  verts.shrink_to_fit();
  out.shrink_to_fit();
  idx = std::move(ordered);
  mesh.vertices = std::move(verts);
  mesh.touch();
  return out;
}

bool facesAway(const BatchCluster& c, const Vec3& eye) {
  if (c.facing < 0) return false;
  const int axis = c.facing / 2;
  const bool positive = c.facing % 2 == 0;
  // For a front along +axis through point a: n.(eye - a) <= |n.axis| (d + lean * reach),
  // with d how far the eye is in front of the nearest plane and reach the
  // farthest the eye is from the cluster across the axis.
  const float d = positive ? eye[axis] - c.bounds.min[axis] : c.bounds.max[axis] - eye[axis];
  float reach = 0;
  for (int k = 1; k <= 2; ++k) {
    const int u = (axis + k) % 3;
    reach = std::max(
        reach, std::max(std::abs(eye[u] - c.bounds.min[u]), std::abs(eye[u] - c.bounds.max[u])));
  }
  return d + c.lean * reach < 0;
}

void visibleClusters(const StaticBatch& batch, const Frustum& frustum, const Vec3* eye,
                     std::vector<uint32_t>& out, const AreaView* areas) {
  for (size_t i = 0; i < batch.clusters.size(); ++i) {
    const BatchCluster& c = batch.clusters[i];
    if (eye && facesAway(c, *eye)) continue;
    const bool seen =
        areas ? areas->sees(c.areas, c.bounds, frustum) : frustum.intersects(c.bounds);
    if (seen) out.push_back(static_cast<uint32_t>(i));
  }
}

}  // namespace engine::render
