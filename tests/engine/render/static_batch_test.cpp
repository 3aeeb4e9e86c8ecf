#include <gtest/gtest.h>

#include <set>
#include <tuple>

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

TEST(StaticBatcher, APoseSetAgainOrRenderersComingAndGoingKeepTheBatches) {
  // A level's start() sets some static poses again from their angles (1e-7
  // off) and turns other renderers on and off: that is no reason to merge
  // the level again in its first frame.
  Fixture f;
  MeshRenderer& a = f.wall({0, 0, 0}, f.brick);
  f.wall({2, 0, 0}, f.brick);
  f.batcher.update(f.reg());
  const int rebuilds = f.batcher.rebuilds();
  a.transform().setRotation(Quat(Vec3(0, glm::radians(1e-5f), 0)));
  MeshRenderer& hand = f.wall({1, 1, 1}, f.tiles, /*isStatic=*/false);
  EXPECT_FALSE(f.batcher.update(f.reg()));
  hand.setEnabled(false);
  EXPECT_FALSE(f.batcher.update(f.reg()));
  EXPECT_EQ(f.batcher.rebuilds(), rebuilds);
  // Noise never adds up: crept along 4 um a frame (each step below the
  // noise), it is merged again by the time it is 12 um from where it was.
  int frames = 0;
  for (int i = 1; i <= 3 && frames == 0; ++i) {
    a.transform().setPosition({i * 4e-6f, 0, 0});
    if (f.batcher.update(f.reg())) frames = i;
  }
  EXPECT_EQ(frames, 3);
  EXPECT_GT(f.batcher.rebuilds(), rebuilds);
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

TEST(StaticBatcher, EachClusterHasItsOwnRunOfVerticesAndKeepsEveryTriangle) {
  // Two crates 6 m apart (two 4 m cells), six faces each: twelve clusters of
  // one face (two triangles, four vertices) each.
  std::shared_ptr<Mesh> mesh =
      MeshBuilder().box({0.5f, 0.5f, 0.5f}, {1, 1, 1}).box({6.5f, 0.5f, 0.5f}, {1, 1, 1}).build();
  std::multiset<std::tuple<float, float, float>> before, after;
  auto corners = [](const Mesh& m, auto& out) {
    for (uint32_t i : m.indices) {
      const Vec3 p = m.vertices[i].position;
      out.insert({p.x, p.y, p.z});
    }
  };
  corners(*mesh, before);
  const std::vector<BatchCluster> clusters = clusterTriangles(*mesh, 4);
  corners(*mesh, after);
  EXPECT_EQ(before, after) << "the same triangles";
  ASSERT_EQ(clusters.size(), 12u);
  uint32_t nextVertex = 0, nextIndex = 0;
  for (const BatchCluster& c : clusters) {
    EXPECT_EQ(c.firstIndex, nextIndex);
    EXPECT_EQ(c.firstVertex, nextVertex) << "runs in order, none shared";
    EXPECT_EQ(c.indexCount, 6u);
    EXPECT_EQ(c.vertexCount, 4u);
    EXPECT_GE(c.facing, 0) << "a box face is square to an axis";
    for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
      EXPECT_GE(mesh->indices[i], c.firstVertex);
      EXPECT_LT(mesh->indices[i], c.firstVertex + c.vertexCount);
    }
    nextIndex += c.indexCount;
    nextVertex += c.vertexCount;
  }
  EXPECT_EQ(nextVertex, mesh->vertices.size());
}

TEST(StaticBatcher, AClusterFacingAwayFromTheEyeIsDropped) {
  // The crate's top (+y face) seen from above and from below.
  std::shared_ptr<Mesh> mesh = MeshBuilder().box({0.5f, 0.5f, 0.5f}, {1, 1, 1}).build();
  const std::vector<BatchCluster> clusters = clusterTriangles(*mesh, 4);
  const BatchCluster* top = nullptr;
  for (const BatchCluster& c : clusters)
    if (c.facing == 2) top = &c;  // +y
  ASSERT_NE(top, nullptr);
  EXPECT_FALSE(facesAway(*top, {0.5f, 3, 0.5f}));
  EXPECT_TRUE(facesAway(*top, {0.5f, 0.5f, 0.5f})) << "from inside the crate, below its top";
  EXPECT_FALSE(facesAway(*top, {0.5f, 1, 0.5f})) << "on its plane: kept";
}

TEST(StaticBatcher, ASlopeIsDroppedOnlyWhereNoPartOfItCanFaceTheEye) {
  // One triangle of a ramp 30 degrees off flat: front normal (0.5, 0.866, 0),
  // nearest +y, lean 0.5 / 0.866 = 0.577; it falls toward +x.
  auto mesh = std::make_shared<Mesh>();
  const float rise = std::tan(30 * kDegToRad);  // y falls 0.577 m per metre of x
  for (Vec3 p : {Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(1, -rise, 0)}) {
    Vertex v;
    v.position = p;
    mesh->vertices.push_back(v);
  }
  mesh->indices = {0, 1, 2};
  const std::vector<BatchCluster> clusters = clusterTriangles(*mesh, 4);
  ASSERT_EQ(clusters.size(), 1u);
  EXPECT_EQ(clusters[0].facing, 2) << "+y";
  EXPECT_NEAR(clusters[0].lean, 0.57735f, 1e-4f);
  EXPECT_FALSE(facesAway(clusters[0], {0.5f, 2, 0.5f})) << "above";
  // 1 m below the lowest corner and within 1 m across: d = -1, reach <= 1.5,
  // -1 + 0.577 x 1.5 < 0.
  EXPECT_TRUE(facesAway(clusters[0], {0.5f, -rise - 1, 0.5f}));
  // Below, but far out toward +x, where the slope does face it: from the
  // low corner (1, -0.577, 0), n.(eye - p) = 0.5 x 5 - 0.866 x 1 > 0.
  EXPECT_FALSE(facesAway(clusters[0], {6, -rise - 1, 0.5f}));
}
