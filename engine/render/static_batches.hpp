// Static batching: the static MeshRenderers (MeshRenderer::isStatic) of one
// material are merged, in world space, into one mesh per cell (8 m by
// default), so the level draws in a few calls while culling and the 8-light
// choice still work per cell. CPU only (the GL renderer uploads the merged meshes); the batches
// follow the registry: a member that moves, is disabled, changes its mesh or
// material, or gets its own material copy leaves them at the next update.
// Threading: main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/mesh.hpp"
#include "engine/render/material.hpp"

namespace engine::render {

class RenderRegistry;
class MeshRenderer;
class Renderer;

struct StaticBatch {
  std::shared_ptr<Mesh> mesh;  // world space
  Material* material = nullptr;
  Bounds bounds;
  std::vector<MeshRenderer*> members;
};

class StaticBatcher {
 public:
  static constexpr float kDefaultCell = 8;  // metres

  // Brings the batches up to date (cells of `cell` metres); true when they were rebuilt.
  bool update(RenderRegistry& registry, float cell = kDefaultCell);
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
    uint32_t transformVersion;
    friend bool operator==(const Member&, const Member&) = default;
  };
  void gather(RenderRegistry& registry, std::vector<Member>& out) const;
  void rebuild();

  float mCell = kDefaultCell;
  uint64_t mMembership = ~0ull;
  std::vector<Member> mMembers;
  std::vector<StaticBatch> mBatches;
  std::unordered_set<const Renderer*> mBatched;
  int mRebuilds = 0;
};

}  // namespace engine::render
