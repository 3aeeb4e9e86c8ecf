#include "tests/engine/physics/physics_fixture.hpp"

namespace physicstest {
namespace {

// A 0.5 m box thrown at a wall at 5 m/s, without gravity or drag so its speed
// at the impact is exactly the throw.
class ThrownBox : public PhysicsTest {
 protected:
  SceneObject* wall = nullptr;
  SceneObject* crate = nullptr;
  Listener* onWall = nullptr;
  Listener* onCrate = nullptr;
  void SetUp() override {
    wall = &box("Wall", {3, 0, 0}, {0.2f, 4, 4});  // face at x = 2.9
    onWall = &wall->addComponent<Listener>();
    crate = &box("Crate", {0, 0, 0}, Vec3(0.5f));
    onCrate = &crate->addComponent<Listener>();
    RigidBody& b = body(*crate, 2);
    b.setUseGravity(false);
    b.setAngularDrag(0);
    b.setVelocity({5, 0, 0});
  }
};

TEST_F(ThrownBox, BothSidesHearTheImpactOnceWithTheRelativeVelocity) {
  steps(50);
  ASSERT_EQ(onWall->hits.size(), 1u);
  ASSERT_EQ(onCrate->hits.size(), 1u);
  const Collision& w = onWall->hits[0];
  // The wall hears the crate coming at it: crate velocity minus the wall's (0).
  EXPECT_EQ(w.collider, crate->getComponent<BoxCollider>());
  EXPECT_EQ(w.body, crate->getComponent<RigidBody>());
  EXPECT_EQ(w.thisCollider, wall->getComponent<BoxCollider>());
  EXPECT_NEAR(w.relativeVelocity.x, 5, 1e-4f);
  EXPECT_NEAR(w.relativeVelocity.y, 0, 1e-4f);
  ASSERT_GE(w.contactCount, 1);
  for (const ContactPoint& p : w.contactPoints()) {
    EXPECT_NEAR(p.normal.x, 1, 1e-3f) << "from the crate toward the wall";
    // Found at the start of the step that met the wall: the crate 0.05 m into it, the point
    // midway between the two faces.
    EXPECT_NEAR(p.point.x, 2.925f, 0.01f);
  }
  const Collision& c = onCrate->hits[0];
  EXPECT_EQ(c.body, nullptr) << "the wall is static";
  EXPECT_NEAR(c.relativeVelocity.x, -5, 1e-4f);
  EXPECT_NEAR(c.contacts[0].normal.x, -1, 1e-3f);
}

TEST_F(ThrownBox, ItStopsAtTheWallInsteadOfPassing) {
  steps(100);
  EXPECT_LT(crate->transform().position().x, 2.9f - 0.25f + 0.01f);
}

TEST_F(PhysicsTest, ABodyRestingOnTheFloorHitsItOnce) {
  SceneObject& ground = floor();
  auto& onGround = ground.addComponent<Listener>();
  SceneObject& crate = box("Crate", {0, 1, 0}, Vec3(1));
  body(crate);
  steps(200);  // falls 0.5 m, settles, sleeps
  EXPECT_EQ(onGround.count("hit Crate"), 1);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
  EXPECT_TRUE(crate.getComponent<RigidBody>()->isSleeping());
}

TEST_F(PhysicsTest, IgnoredLayersPassThroughEachOther) {
  SceneObject& ground = floor();
  ground.setLayer(12);
  SceneObject& ghost = box("Ghost", {0, 1, 0}, Vec3(1));
  ghost.setLayer(13);
  body(ghost);
  world().setLayersCollide(12, 13, false);
  steps(50);  // 1 s of free fall: y = 1 - 4.9 = -3.9, well through the floor
  EXPECT_LT(ghost.transform().position().y, -3);
  EXPECT_TRUE(world().layersCollide(12, 12));
  EXPECT_FALSE(world().layersCollide(13, 12));
}

TEST_F(PhysicsTest, AKinematicBodyPushesADynamicOneAlong) {
  floor();
  SceneObject& pusher = box("Pusher", {-1, 0.5f, 0}, Vec3(1));
  RigidBody& p = body(pusher);
  p.setKinematic(true);
  SceneObject& crate = box("Crate", {0.6f, 0.5f, 0}, Vec3(1));
  body(crate);
  steps(5);
  for (int i = 1; i <= 50; ++i) {
    p.movePosition({-1 + 0.04f * static_cast<float>(i), 0.5f, 0});  // 2 m/s
    steps(1);
  }
  // The pusher ends at x = 1; the crate was in its way and is now ahead of it.
  EXPECT_NEAR(pusher.transform().position().x, 1, 1e-4f);
  EXPECT_GT(crate.transform().position().x, 1.95f);
  EXPECT_NEAR(p.velocity().x, 2, 1e-3f) << "kinematic velocity is its travel";
}

TEST_F(PhysicsTest, AThrownObjectHittingAMovedColliderWithoutBodyIsReported) {
  // The clown's collider has no body and walks by its transform; a rock hits it.
  SceneObject& clown = rt.create("Clown");
  auto& cap = clown.addComponent<CapsuleCollider>();
  cap.setRadius(0.4f);
  clown.transform().setPosition({0, 1, 0});
  auto& onClown = clown.addComponent<Listener>();
  SceneObject& rock = sphere("rock", {-3, 1, 0}, 0.1f);
  RigidBody& r = body(rock, 0.5f);
  r.setUseGravity(false);
  r.setVelocity({6, 0, 0});
  for (int i = 0; i < 40; ++i) {
    clown.transform().translate({0, 0, 0.001f}, Space::World);
    steps(1);
  }
  ASSERT_EQ(onClown.hits.size(), 1u);
  EXPECT_EQ(onClown.hits[0].object, &rock);
  EXPECT_NEAR(onClown.hits[0].relativeVelocity.x, 6, 1e-3f);
  ASSERT_NE(onClown.hits[0].body, nullptr);
}

}  // namespace
}  // namespace physicstest
