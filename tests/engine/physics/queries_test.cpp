#include "engine/core/mesh_builder.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

namespace physicstest {
namespace {

// A row of 1 m targets on different layers along +z, seen from the origin.
class RayQueries : public PhysicsTest {
 protected:
  void SetUp() override {
    // Box at z = 5 (near face at 4.5) on layer 8, sphere at z = 10 (r 0.5: near point 9.5) on
    // layer 9, capsule at z = 15 lying along z (r 0.5, total 2: near point 14) on layer 10.
    box("Box", {0, 0, 5}, Vec3(1)).setLayer(8);
    sphere("Ball", {0, 0, 10}, 0.5f).setLayer(9);
    SceneObject& cap = rt.create("Pill");
    cap.transform().setPosition({0, 0, 15});
    auto& c = cap.addComponent<CapsuleCollider>();
    c.setRadius(0.5f);
    c.setHeight(2);
    c.setDirection(Axis::Z);
    cap.setLayer(10);
  }
};

struct MaskCase {
  const char* name;
  uint32_t mask;
  float maxDistance;
  const char* expected;  // object hit, or "" for none
  float distance;
};

class RayMasks : public RayQueries, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(RayMasks, HitsTheNearestColliderOnAMaskedLayerWithinReach) {
  const MaskCase& c = GetParam();
  auto hit = raycast(scene(), {{0, 0, 0}, {0, 0, 1}}, c.maxDistance, LayerMask{c.mask});
  if (std::string(c.expected).empty()) {
    EXPECT_FALSE(hit) << "hit " << hit->object().name();
    return;
  }
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object().name(), c.expected);
  EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
  EXPECT_NEAR(hit->point.z, c.distance, 1e-4f);
  EXPECT_NEAR(hit->normal.z, -1, 1e-4f) << "faces the ray";
}

INSTANTIATE_TEST_SUITE_P(
    Layers, RayMasks,
    ::testing::Values(MaskCase{"all", ~0u, 100, "Box", 4.5f},
                      MaskCase{"skips_box_layer", ~(1u << 8), 100, "Ball", 9.5f},
                      MaskCase{"only_capsule_layer", 1u << 10, 100, "Pill", 14},
                      MaskCase{"box_beyond_reach", ~0u, 4.4f, "", 0},
                      MaskCase{"box_just_in_reach", ~0u, 4.6f, "Box", 4.5f},
                      MaskCase{"nothing_on_mask", 1u << 3, 100, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RayQueries, RaycastAllListsEveryHitNearestFirst) {
  std::vector<RayHit> hits;
  ASSERT_EQ(raycastAll(scene(), {{0, 0, 0}, {0, 0, 2}}, 100, hits, kAllLayers), 3u);
  EXPECT_EQ(hits[0].object().name(), "Box");
  EXPECT_EQ(hits[1].object().name(), "Ball");
  EXPECT_EQ(hits[2].object().name(), "Pill");
  EXPECT_NEAR(hits[2].distance, 14, 1e-4f);
}

TEST_F(RayQueries, ARayFromInsideAColliderSeesPastIt) {
  // From the centre of the box: the box is not hit, the ball is.
  auto hit = raycast(scene(), {{0, 0, 5}, {0, 0, 1}}, 100, kAllLayers);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object().name(), "Ball");
}

TEST_F(RayQueries, DefaultLayersLeaveOutIgnoreRaycast) {
  scene().findObject("Box")->setLayer(kIgnoreRaycastLayer);
  auto hit = raycast(scene(), {{0, 0, 0}, {0, 0, 1}});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object().name(), "Ball");
}

TEST_F(RayQueries, TriggersAreHitOnlyWhenAsked) {
  box("Volume", {0, 0, 2}, Vec3(1), true);
  EXPECT_EQ(raycast(scene(), {{0, 0, 0}, {0, 0, 1}}, 100, kAllLayers)->object().name(), "Box");
  auto seen = raycast(scene(), {{0, 0, 0}, {0, 0, 1}}, 100, kAllLayers, QueryTriggers::Collide);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->object().name(), "Volume");
  EXPECT_NEAR(seen->distance, 1.5f, 1e-4f);
  world().setQueriesHitTriggers(true);
  EXPECT_EQ(raycast(scene(), {{0, 0, 0}, {0, 0, 1}}, 100, kAllLayers)->object().name(), "Volume");
}

TEST_F(RayQueries, RotatedAndScaledBoxesAreHitOnTheirSurface) {
  // A 1 m box scaled 2x, turned 45 degrees about y, at x = 10: the ray along +x from the origin
  // meets its vertical edge, at 10 - sqrt(2) (half diagonal of a 2 m square).
  SceneObject& o = box("Turned", {10, 0, 0}, Vec3(1));
  o.transform().setLocalScale(Vec3(2));
  o.transform().setEulerAngles({0, 45, 0});
  auto hit = raycast(scene(), {{0, 0, 0}, {1, 0, 0}}, 100, kAllLayers);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object().name(), "Turned");
  EXPECT_NEAR(hit->distance, 10 - std::sqrt(2.0f), 1e-3f);
}

TEST_F(RayQueries, MeshCollidersAreHitFromTheFrontOnly) {
  SceneObject& ground = rt.create("Ground");
  ground.transform().setPosition({0, -2, 0});
  ground.addComponent<MeshFilter>().mesh = MeshBuilder().plane({0, 0, 0}, {10, 10}).build();
  ground.addComponent<MeshCollider>();
  auto down = raycast(scene(), {{1, 0, 1}, {0, -1, 0}}, 10, kAllLayers);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->object().name(), "Ground");
  EXPECT_NEAR(down->distance, 2, 1e-4f);
  EXPECT_NEAR(down->normal.y, 1, 1e-4f);
  EXPECT_FALSE(raycast(scene(), {{1, -5, 1}, {0, 1, 0}}, 10, kAllLayers)) << "from below";
}

TEST_F(RayQueries, BodiesAreHitWhereTheyAreAfterASteps) {
  SceneObject& crate = box("Crate", {0, 3, 20}, Vec3(1));
  body(crate).setUseGravity(false);
  crate.getComponent<RigidBody>()->setVelocity({0, 0, -50});
  steps(1);
  // 50 m/s for 0.02 s: the crate moved 1 m to z = 19, its near face to 18.5.
  auto hit = raycast(scene(), {{0, 3, 0}, {0, 0, 1}}, 100, kAllLayers);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.value().body, crate.getComponent<RigidBody>());
  EXPECT_NEAR(hit->distance, 18.5f, 1e-3f);
}

TEST_F(RayQueries, BadRaysHitNothing) {
  EXPECT_FALSE(raycast(scene(), {{0, 0, 0}, {0, 0, 0}}, 100, kAllLayers));
  EXPECT_FALSE(raycast(scene(), {{NAN, 0, 0}, {0, 0, 1}}, 100, kAllLayers));
  EXPECT_FALSE(raycast(scene(), {{0, 0, 0}, {0, 0, 1}}, -1, kAllLayers));
}

TEST_F(PhysicsTest, SphereCastStopsWhereTheSphereFirstTouches) {
  box("Wall", {0, 0, 5}, {4, 4, 1});  // near face at z = 4.5
  // A sphere of radius 0.5 from the origin touches the face when its centre is at z = 4.
  auto hit = sphereCast(scene(), {{0, 0, 0}, {0, 0, 1}}, 0.5f, 20, kAllLayers);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object().name(), "Wall");
  EXPECT_NEAR(hit->distance, 4, 0.01f);
  EXPECT_NEAR(hit->point.z, 4.5f, 0.01f);
  EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
  // Passing beside the wall (centre 2.6 m off to the side: 0.1 m clear of its 2 m half width).
  EXPECT_FALSE(sphereCast(scene(), {{2.6f, 0, 0}, {0, 0, 1}}, 0.5f, 20, kAllLayers));
}

TEST_F(PhysicsTest, SphereCastIgnoresWhatItStartsIn) {
  box("Around", {0, 0, 0}, Vec3(2));
  box("Wall", {0, 0, 5}, {4, 4, 1});
  auto hit = sphereCast(scene(), {{0, 0, 0}, {0, 0, 1}}, 0.25f, 20, kAllLayers);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object().name(), "Wall");
}

TEST_F(PhysicsTest, OverlapSphereFindsWhatItTouches) {
  box("Near", {1.2f, 0, 0}, Vec3(1));    // faces at 0.7..1.7: inside a 1 m sphere
  sphere("Far", {3, 0, 0}, 0.5f);        // nearest point at 2.5
  SceneObject& cap = rt.create("Post");  // upright capsule 0.9 m beside, r 0.2: gap 0.7
  cap.transform().setPosition({0, 0, 0.9f});
  cap.addComponent<CapsuleCollider>().setRadius(0.2f);
  std::vector<Collider*> found;
  ASSERT_EQ(overlapSphere(scene(), {0, 0, 0}, 1, found), 2u);
  std::vector<std::string> names{found[0]->object().name(), found[1]->object().name()};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Near", "Post"}));
  EXPECT_EQ(overlapSphere(scene(), {0, 0, 0}, 1, found, LayerMask::only(5)), 0u);
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

TEST_F(PhysicsTest, AMoveMadeSinceTheStepIsSeenAfterSyncTransforms) {
  SceneObject& door = box("Door", {0, 0, 5}, {2, 2, 0.1f});
  steps(1);
  door.transform().setPosition({10, 0, 5});  // swung away in update()
  EXPECT_TRUE(raycast(scene(), {{0, 0, 0}, {0, 0, 1}}, 10, kAllLayers))
      << "still at the step's place";
  world().syncTransforms();
  EXPECT_FALSE(raycast(scene(), {{0, 0, 0}, {0, 0, 1}}, 10, kAllLayers));
}

}  // namespace
}  // namespace physicstest
