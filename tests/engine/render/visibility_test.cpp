#include <gtest/gtest.h>

#include "engine/core/mesh_builder.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/null_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using namespace engine::render;
using testsupport::TestRuntime;

namespace {

struct Fixture {
  TestRuntime t;
  std::shared_ptr<NullRenderer> renderer = NullRenderer::install(t.rt, {1280, 720});
  Camera* camera;
  Fixture() {
    t.rt.addModule(renderer);
    SceneObject& cam = t.create("Camera");
    camera = &cam.addComponent<Camera>();  // at the origin looking along +z
  }
  MeshRenderer& box(const char* name, Vec3 at) {
    SceneObject& o = t.create(name);
    o.transform().setPosition(at);
    o.addComponent<MeshFilter>().mesh = MeshBuilder().box({0, 0, 0}, {1, 1, 1}).build();
    return o.addComponent<MeshRenderer>();
  }
};

}  // namespace

TEST(Visibility, ARendererInFrontIsVisibleOneBehindIsNot) {
  Fixture f;
  MeshRenderer& ahead = f.box("ahead", {0, 0, 10});
  MeshRenderer& behind = f.box("behind", {0, 0, -10});
  MeshRenderer& farAway = f.box("beyond far clip", {0, 0, f.camera->farClip + 5});
  EXPECT_FALSE(ahead.isVisible()) << "nothing is visible before a frame is drawn";
  f.t.step();
  EXPECT_TRUE(ahead.isVisible());
  EXPECT_FALSE(behind.isVisible());
  EXPECT_FALSE(farAway.isVisible());
}

TEST(Visibility, FollowsTheLastDrawnFrame) {
  Fixture f;
  MeshRenderer& box = f.box("box", {0, 0, 10});
  f.t.step();
  ASSERT_TRUE(box.isVisible());
  box.transform().setPosition({0, 0, -10});
  EXPECT_TRUE(box.isVisible()) << "still the last drawn frame's answer";
  f.t.step();
  EXPECT_FALSE(box.isVisible());
  // Turning the camera round brings it back.
  f.camera->transform().setEulerAngles({0, 180, 0});
  f.t.step();
  EXPECT_TRUE(box.isVisible());
}

TEST(Visibility, DisabledRenderersInactiveObjectsAndNoCameraMeanNotVisible) {
  Fixture f;
  MeshRenderer& a = f.box("a", {0, 0, 10});
  MeshRenderer& b = f.box("b", {1, 0, 10});
  a.setEnabled(false);
  b.object().setActive(false);
  f.t.step();
  EXPECT_FALSE(a.isVisible());
  EXPECT_FALSE(b.isVisible());
  a.setEnabled(true);
  f.camera->setEnabled(false);
  f.t.step();
  EXPECT_FALSE(a.isVisible()) << "no camera sees it";
}

TEST(Visibility, WithoutAnyRendererModuleNothingIsEverVisible) {
  TestRuntime t;
  t.create("Camera").addComponent<Camera>();
  SceneObject& o = t.create("box");
  o.transform().setPosition({0, 0, 5});
  o.addComponent<MeshFilter>().mesh = MeshBuilder().box({0, 0, 0}, {1, 1, 1}).build();
  auto& r = o.addComponent<MeshRenderer>();
  t.step();
  EXPECT_FALSE(r.isVisible());
}

TEST(Visibility, TheFrustumEdgeFollowsTheFieldOfView) {
  Fixture f;
  // 10 m ahead, 5 m to the side: atan(5/10) = 26.6 deg off axis. The
  // horizontal half-angle at 16:9 with a 60 deg vertical fov is
  // atan(tan(30 deg) x 16/9) = 45.8 deg: inside. Past 50 deg it is out.
  MeshRenderer& inside = f.box("inside", {5, 0, 10});
  MeshRenderer& outside =
      f.box("outside", {14, 0, 10});  // atan(13.5/10.5) = 52 deg to its near edge
  f.t.step();
  EXPECT_TRUE(inside.isVisible());
  EXPECT_FALSE(outside.isVisible());
}

TEST(Camera, ScreenCentreRayLooksAlongForwardAndRoundTrips) {
  Fixture f;
  f.camera->transform().setPosition({1, 2, 3});
  f.camera->transform().setEulerAngles({0, 90, 0});  // facing +x
  Ray r = f.camera->screenPointToRay({640, 360});
  EXPECT_NEAR(r.direction.x, 1, 1e-4);
  EXPECT_NEAR(r.direction.y, 0, 1e-4);
  EXPECT_EQ(r.origin, Vec3(1, 2, 3));
  const Vec3 p = f.camera->worldToScreenPoint({11, 2, 3});
  EXPECT_NEAR(p.x, 640, 1e-2);
  EXPECT_NEAR(p.y, 360, 1e-2);
  EXPECT_NEAR(p.z, 10, 1e-3);
  // A point up and to the right lands up (smaller y) and right on screen.
  const Vec3 q = f.camera->worldToScreenPoint({11, 3, 2});
  EXPECT_GT(q.x, 640);
  EXPECT_LT(q.y, 360);
  Ray back = f.camera->screenPointToRay({q.x, q.y});
  const Vec3 along = glm::normalize(Vec3(11, 3, 2) - Vec3(1, 2, 3));
  EXPECT_NEAR(glm::dot(back.direction, along), 1, 1e-5);
}

TEST(Renderer, OwnMaterialCopyChangesOnlyThisRenderer) {
  Fixture f;
  auto shared = std::make_shared<Material>();
  MeshRenderer& a = f.box("a", {0, 0, 5});
  MeshRenderer& b = f.box("b", {1, 0, 5});
  a.sharedMaterial = b.sharedMaterial = shared;
  a.material().setColor(Material::kEmissionColor, Color::yellow());
  EXPECT_EQ(a.drawnMaterial()->emissionColor(), Color::yellow());
  EXPECT_EQ(b.drawnMaterial(), shared.get());
  EXPECT_EQ(shared->emissionColor(), Color::black());
  EXPECT_EQ(&a.material(), a.drawnMaterial()) << "later calls return the same copy";
  // A new shared material drops the copy.
  a.sharedMaterial = std::make_shared<Material>();
  EXPECT_EQ(a.drawnMaterial(), a.sharedMaterial.get());
}

// Culling keeps each renderer's world box between frames: it must follow the
// object, a parent moved while nobody read the child, a mesh edited in place
// and a mesh filter swapped for another.
TEST(Renderer, TheWorldBoxFollowsMovesParentsMeshEditsAndANewFilter) {
  Fixture f;
  SceneObject& parent = f.t.create("parent");
  MeshRenderer& box = f.box("box", {0, 0, 10});
  Bounds b;
  ASSERT_TRUE(box.worldBounds(b));
  EXPECT_EQ(b.center(), Vec3(0, 0, 10));

  box.transform().setPosition({0, 0, 20});
  ASSERT_TRUE(box.worldBounds(b));
  EXPECT_EQ(b.center(), Vec3(0, 0, 20));

  box.object().setParent(&parent);
  ASSERT_TRUE(box.worldBounds(b));
  parent.transform().setPosition({3, 0, 0});
  parent.transform().setPosition({5, 0, 0});  // twice, the child unread between
  ASSERT_TRUE(box.worldBounds(b));
  EXPECT_EQ(b.center(), Vec3(5, 0, 20));

  Mesh& mesh = *box.object().getComponent<MeshFilter>()->mesh.get();
  for (auto& v : mesh.vertices) v.position *= 2.0f;
  mesh.touch();
  ASSERT_TRUE(box.worldBounds(b));
  EXPECT_EQ(b.size(), Vec3(2, 2, 2));

  f.t.rt.world().destroy(*box.object().getComponent<MeshFilter>());
  f.t.step();
  EXPECT_FALSE(box.worldBounds(b)) << "no filter, nothing to cull";
  box.object().addComponent<MeshFilter>().mesh = MeshBuilder().box({0, 0, 0}, {4, 4, 4}).build();
  ASSERT_TRUE(box.worldBounds(b));
  EXPECT_EQ(b.size(), Vec3(4, 4, 4));
}
