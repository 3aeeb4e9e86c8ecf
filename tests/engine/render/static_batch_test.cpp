#include <gtest/gtest.h>

#include "engine/core/mesh_builder.hpp"
#include "engine/render/render_registry.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/static_batches.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using namespace engine::render;
using testsupport::TestRuntime;

namespace {

struct Fixture {
  TestRuntime t;
  std::shared_ptr<Material> brick = std::make_shared<Material>(),
                            tiles = std::make_shared<Material>();
  std::shared_ptr<Mesh> cube = MeshBuilder().box({0, 0, 0}, {1, 1, 1}).build();
  StaticBatcher batcher;
  MeshRenderer& wall(Vec3 at, std::shared_ptr<Material> m, bool isStatic = true) {
    SceneObject& o = t.create("wall");
    o.transform().setPosition(at);
    o.addComponent<MeshFilter>().mesh = cube;
    auto& r = o.addComponent<MeshRenderer>();
    r.sharedMaterial = std::move(m);
    r.isStatic = isStatic;
    return r;
  }
  RenderRegistry& reg() { return RenderRegistry::of(t.ctx()); }
};

}  // namespace

TEST(StaticBatcher, MergesStaticRenderersPerMaterialAndCell) {
  Fixture f;
  f.wall({0, 0, 0}, f.brick);
  f.wall({2, 0, 0}, f.brick);
  f.wall({4, 0, 0}, f.tiles);
  f.wall({20, 0, 0}, f.brick);  // another 8 m cell
  MeshRenderer& moving = f.wall({1, 0, 1}, f.brick, /*isStatic=*/false);
  EXPECT_TRUE(f.batcher.update(f.reg()));
  ASSERT_EQ(f.batcher.batches().size(), 3u);
  size_t members = 0, triangles = 0;
  for (const StaticBatch& b : f.batcher.batches()) {
    members += b.members.size();
    triangles += b.mesh->triangleCount();
  }
  EXPECT_EQ(members, 4u);
  EXPECT_EQ(triangles, 4u * 12);
  EXPECT_FALSE(f.batcher.isBatched(&moving));
  // The merged mesh is in world space: the first brick cell spans x -0.5..2.5.
  for (const StaticBatch& b : f.batcher.batches())
    if (b.material == f.brick.get() && b.members.size() == 2) {
      EXPECT_FLOAT_EQ(b.bounds.min.x, -0.5f);
      EXPECT_FLOAT_EQ(b.bounds.max.x, 2.5f);
    }
  EXPECT_FALSE(f.batcher.update(f.reg())) << "nothing changed, nothing rebuilt";
}

TEST(StaticBatcher, AMemberThatMovesIsDisabledOrGetsItsOwnMaterialLeavesTheBatch) {
  Fixture f;
  MeshRenderer& a = f.wall({0, 0, 0}, f.brick);
  MeshRenderer& b = f.wall({2, 0, 0}, f.brick);
  f.batcher.update(f.reg());
  ASSERT_EQ(f.batcher.batches().at(0).mesh->triangleCount(), 24u);

  a.transform().setPosition({0, 1, 0});
  EXPECT_TRUE(f.batcher.update(f.reg()));
  EXPECT_FLOAT_EQ(f.batcher.batches().at(0).bounds.max.y, 1.5f) << "rebuilt where it now is";

  b.setEnabled(false);
  EXPECT_TRUE(f.batcher.update(f.reg()));
  EXPECT_EQ(f.batcher.batches().at(0).mesh->triangleCount(), 12u);

  a.material().setColor(Material::kEmissionColor, Color::yellow());  // the glow's own copy
  EXPECT_TRUE(f.batcher.update(f.reg()));
  EXPECT_TRUE(f.batcher.batches().empty());
  EXPECT_FALSE(f.batcher.isBatched(&a));
}

TEST(StaticBatcher, TheCellSizeDecidesHowFarABatchReaches) {
  Fixture f;
  f.wall({1, 0, 1}, f.brick);
  f.wall({13, 0, 1}, f.brick);  // 12 m on: another 8 m cell, the same 32 m cell
  f.batcher.update(f.reg());
  EXPECT_EQ(f.batcher.batches().size(), 2u);
  EXPECT_TRUE(f.batcher.update(f.reg(), 32)) << "a new cell size rebuilds";
  EXPECT_EQ(f.batcher.batches().size(), 1u);
}
