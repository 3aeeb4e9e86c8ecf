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
    auto* mr = dynamic_cast<MeshRenderer*>(r);
    if (!mr || !mr->isStatic) continue;
    const Material* m = mr->drawnMaterial();
    const Mesh* mesh = mr->mesh();
    // Glass and glows sort per object; only opaque surfaces merge.
    if (!m || !mesh || mesh->indices.empty() ||
        (m->shader != ShaderKind::Lit && m->shader != ShaderKind::Unlit) || mr->hasOwnMaterial())
      continue;
    out.push_back({mr, m, mesh, mesh->version, mr->transform().version()});
  }
  std::sort(out.begin(), out.end(),
            [](const Member& a, const Member& b) { return a.renderer < b.renderer; });
}

bool StaticBatcher::update(RenderRegistry& reg, float cell) {
  cell = std::max(cell, 1.0f);
  bool changed = cell != mCell;
  mCell = cell;
  if (reg.membership != mMembership) {
    mMembership = reg.membership;
    std::vector<Member> now;
    gather(reg, now);
    if (now != mMembers) {
      mMembers = std::move(now);
      changed = true;
    }
  } else {
    // Same members: did one move, or change its mesh or material?
    for (Member& m : mMembers) {
      if (m.transformVersion != m.renderer->transform().version() ||
          m.material != m.renderer->drawnMaterial() || m.mesh != m.renderer->mesh() ||
          (m.mesh && m.meshVersion != m.mesh->version)) {
        changed = true;
        break;
      }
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
    mBatches.push_back(std::move(batch));
  }
}

}  // namespace engine::render
