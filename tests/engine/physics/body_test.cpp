/*
 * Checks how rigid bodies move, sleep, collide and are configured, mostly by running a known
 * number of 0.02 s steps and comparing the result with a value worked out by hand. Each test
 * builds its objects through the fixture's helpers, sets up the body, steps the world and then
 * reads the transform, the body or a raycast. Changes to layers, kinematic state or scenes are
 * made between steps, and their effect is looked for after the next ones. Tolerances are tight
 * where the motion has a closed form and loose where contacts decide it.
 */
#include "engine/core/debug_draw.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

namespace physicstest {
namespace {

TEST_F(PhysicsTest, AFallingBodyFollowsTheFixedStep) {
  SceneObject& ball = sphere("Ball", {0, 10, 0}, 0.25f);
  RigidBody& b = body(ball);
  b.setAngularDrag(0);
  steps(10);
  // Semi-implicit Euler at h = 0.02: v_n = -g n h, y_n = y_0 - g h^2 n(n+1)/2.
  const float g = 9.81f, h = 0.02f;
  EXPECT_NEAR(b.velocity().y, -g * 10 * h, 1e-4f);
  // 55 is 10 * 11 / 2, a drop of about 0.216 m. The exact parabola would give 0.196 m, far outside
  // the tolerance, so this pins down the integration scheme as well as gravity.
  EXPECT_NEAR(ball.transform().position().y, 10 - g * h * h * 55, 1e-4f);
  EXPECT_EQ(world().stats().steps, 10);
}

TEST_F(PhysicsTest, DragTakesItsShareOfTheSpeedEachSecond) {
  SceneObject& puck = sphere("Puck", {0, 0, 0}, 0.25f);
  RigidBody& b = body(puck);
  b.setUseGravity(false);
  b.setDrag(0.5f);
  b.setCanSleep(false);
  b.setVelocity({4, 0, 0});
  // 50 steps make 1 s. A decay of exp(-0.5 t) would leave about 2.43 m/s, so the test tells the
  // two drag rules apart.
  steps(50);
  // Half the speed lost per second: 4 m/s becomes 2 m/s after 1 s.
  EXPECT_NEAR(b.velocity().x, 2, 1e-3f);
}

TEST_F(PhysicsTest, FrozenAxesDoNotMove) {
  floor();
  SceneObject& crate = box("Crate", {0, 0.6f, 0}, Vec3(1));
  RigidBody& b = body(crate);
  b.setFreezeRotation({true, true, true});
  b.setFreezePosition({true, false, false});
  b.setVelocity({3, 0, 1});
  // Large spins on all three axes, so that even a small leak through the freeze would turn the
  // crate visibly.
  b.setAngularVelocity({200, 300, 100});
  steps(20);
  EXPECT_NEAR(crate.transform().position().x, 0, 1e-5f);
  // The free z axis could cover at most 0.4 m in 20 steps at 1 m/s; the low bound leaves room for
  // friction with the floor.
  EXPECT_GT(crate.transform().position().z, 0.1f);
  const Quat q = crate.transform().rotation();
  // q and -q are the same rotation, so a w of either 1 or -1 means the crate has not turned.
  EXPECT_NEAR(std::abs(q.w), 1, 1e-5f);
}

TEST_F(PhysicsTest, SleepingBodiesStayPutUntilWoken) {
  floor();
  SceneObject& crate = box("Crate", {0, 0.5f, 0}, Vec3(1));
  RigidBody& b = body(crate);
  steps(150);  // at rest for more than the 2 s it takes to fall asleep
  ASSERT_TRUE(b.isSleeping());
  EXPECT_EQ(world().stats().awakeBodies, 0);
  b.setVelocity({0, 3, 0});
  EXPECT_FALSE(b.isSleeping()) << "a new velocity wakes it";
  // 3 m/s for 0.1 s less gravity lifts the crate from 0.5 to about 0.74, clear of the 0.6 checked
  // next.
  steps(5);
  EXPECT_GT(crate.transform().position().y, 0.6f);
  b.sleep();
  EXPECT_TRUE(b.isSleeping());
  b.wakeUp();
  EXPECT_FALSE(b.isSleeping());
}

TEST_F(PhysicsTest, KinematicThenDynamicLetsGoAtRest) {
  SceneObject& rock = sphere("rock", {0, 2, 0}, 0.1f);
  RigidBody& b = body(rock);
  b.setKinematic(true);
  steps(10);
  EXPECT_FLOAT_EQ(rock.transform().position().y, 2) << "kinematic: no gravity";
  b.setKinematic(false);
  // Just one step after the release, so the speed must be a single step of gravity, 0.196 m/s. Had
  // gravity built up during the ten kinematic steps, it would be about 2.16.
  steps(1);
  EXPECT_NEAR(b.velocity().y, -9.81f * 0.02f, 1e-4f) << "falls from rest";
}

TEST_F(PhysicsTest, ImpulseAndVelocityChangeActAtOnce) {
  SceneObject& puck = sphere("Puck", {0, 0, 0}, 0.25f);
  RigidBody& b = body(puck, 2);
  b.setUseGravity(false);
  b.addForce({4, 0, 0}, ForceMode::Impulse);  // 4 N s on 2 kg: 2 m/s
  EXPECT_NEAR(b.velocity().x, 2, 1e-5f);
  // Not divided by the mass: 1 gives 1 m/s even though the body weighs 2 kg.
  b.addForce({0, 0, 1}, ForceMode::VelocityChange);
  EXPECT_NEAR(b.velocity().z, 1, 1e-5f);
  b.addForce({0, 10, 0});  // 10 N on 2 kg over one step: 5 m/s^2 * 0.02 s
  // The two calls above show in the velocity before any step, whereas a plain force needs this
  // step to act.
  steps(1);
  EXPECT_NEAR(b.velocity().y, 0.1f, 1e-4f);
}

TEST_F(PhysicsTest, CollidersOnChildrenMakeOneBody) {
  floor();
  SceneObject& cart = box("Cart", {0, 1, 0}, {2, 0.5f, 1});
  box("Wheel", {0.8f, 0.6f, 0}, Vec3(0.3f), false, &cart);
  RigidBody& b = body(cart);
  steps(100);
  // The child wheel (bottom 0.15 below its centre, 0.4 below the cart's) meets the floor
  // first; the cart tips but stays up, its wheel on the floor.
  SceneObject* wheel = cart.findChild("Wheel");
  // The wheel has no RigidBody of its own, so it belongs to the one on its parent.
  EXPECT_EQ(wheel->getComponent<BoxCollider>()->attachedRigidBody(), &b);
  EXPECT_GT(cart.transform().position().y, 0.2f);
  // Whether the ray meets the cart or the wheel at x = 0.8, the hit must report the same body.
  auto hit = raycast(scene(), {{0.8f, 5, 0}, {0, -1, 0}}, 10, kAllLayers);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, &b);
}

TEST_F(PhysicsTest, ScenesSetBodiesAndCollidersThroughTheirFields) {
  const TypeInfo* rbType = Registry::instance().find("RigidBody");
  const TypeInfo* boxType = Registry::instance().find("BoxCollider");
  const TypeInfo* settingsType = Registry::instance().find("PhysicsSettings");
  ASSERT_TRUE(rbType && boxType && settingsType);
  SceneObject& o = rt.create("Prop");
  Component* c = o.addComponent(*boxType);
  Component* r = o.addComponent(*rbType);
  ASSERT_TRUE(c && r);
  EXPECT_EQ(boxType->findField("size")->set(*c, Value(Vec3(2, 1, 1))), "");
  EXPECT_EQ(boxType->findField("isTrigger")->set(*c, Value(true)), "");
  EXPECT_EQ(boxType->findField("friction")->set(*c, Value(1.0)), "");
  EXPECT_EQ(rbType->findField("mass")->set(*r, Value(3.0)), "");
  EXPECT_EQ(rbType->findField("freezeRotationY")->set(*r, Value(true)), "");
  // The enum goes in as a plain integer; 1 reads back as Continuous below.
  EXPECT_EQ(rbType->findField("collisionDetection")->set(*r, Value(int64_t{1})), "");
  auto* bc = static_cast<BoxCollider*>(c);
  auto* rb = static_cast<RigidBody*>(r);
  EXPECT_EQ(bc->size(), Vec3(2, 1, 1));
  EXPECT_TRUE(bc->isTrigger());
  EXPECT_FLOAT_EQ(bc->friction(), 1);
  EXPECT_FLOAT_EQ(rb->mass(), 3);
  EXPECT_TRUE(rb->freezeRotation().y);
  EXPECT_EQ(rb->collisionDetection(), CollisionDetection::Continuous);

  SceneObject& s = rt.create("Physics");
  Component* set = s.addComponent(*settingsType);
  // The first mask holds bits 8 and 9, a valid pair. The second holds bits 0, 1 and 2, so entry
  // [1] is refused while entry [0] still takes effect.
  ValueList pairs{Value(int64_t{(1 << 8) | (1 << 9)}), Value(int64_t{7})};  // 7: three layers
  EXPECT_EQ(settingsType->findField("ignoredLayerPairs")->set(*set, Value(pairs)), "");
  EXPECT_EQ(settingsType->findField("gravity")->set(*set, Value(Vec3(0, -5, 0))), "");
  // Opened after the fields are set, so the message must come from apply().
  LogCapture log;
  static_cast<PhysicsSettings*>(set)->apply();
  EXPECT_TRUE(
      log.containsSubstring("/Physics: PhysicsSettings ignoredLayerPairs[1] must name one "
                            "or two layers"));
  // Asked in the reverse order of the bits, since a pair has no direction. Layer 8 still meets
  // itself, because only the pair 8 and 9 was ignored.
  EXPECT_FALSE(world().layersCollide(9, 8));
  EXPECT_TRUE(world().layersCollide(8, 8));
  EXPECT_EQ(world().gravity(), Vec3(0, -5, 0));
}

TEST_F(PhysicsTest, ACopyOfABodyIsABodyOfItsOwn) {
  floor();
  SceneObject& crate = box("Crate", {0, 0.5f, 0}, Vec3(1));
  body(crate, 4);
  SceneObject& copy = scene().instantiate(crate);
  // Moved before the first step, so the copy and the original do not get simulated inside each
  // other.
  copy.transform().setPosition({3, 0.5f, 0});
  steps(2);
  ASSERT_NE(copy.getComponent<RigidBody>(), nullptr);
  EXPECT_FLOAT_EQ(copy.getComponent<RigidBody>()->mass(), 4);
  // The crate and its copy; the floor does not count as a body.
  EXPECT_EQ(world().stats().bodies, 2);
  auto hit = raycast(scene(), {{3, 5, 0}, {0, -1, 0}}, 10, kAllLayers);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->object(), &copy);
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

struct FastCase {
  const char* name;
  CollisionDetection mode;
  bool stopped;
};

class FastBodies : public PhysicsTest, public ::testing::WithParamInterface<FastCase> {};

TEST_P(FastBodies, ContinuousDetectionStopsAFastSmallBodyAtAThinWall) {
  // A 5 cm ball at 100 m/s moves 2 m a step: from x = 0.5 it is at 8.5 and then 10.5,
  // never overlapping the 5 cm wall at x = 10 at a step.
  box("Wall", {10, 0, 0}, {0.05f, 4, 4});
  SceneObject& ball = sphere("Ball", {0.5f, 0, 0}, 0.05f);
  RigidBody& b = body(ball, 0.1f);
  b.setUseGravity(false);
  b.setCollisionDetection(GetParam().mode);
  b.setVelocity({100, 0, 0});
  // 0.4 s at 100 m/s would carry an unhindered ball 40 m, so the side of the wall it ends on is
  // not a close call.
  steps(20);
  if (GetParam().stopped) {
    EXPECT_LT(ball.transform().position().x, 10);
  } else {
    EXPECT_GT(ball.transform().position().x, 10) << "tunnelled, as discrete detection does";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FastBodies,
    ::testing::Values(FastCase{"discrete", CollisionDetection::Discrete, false},
                      FastCase{"continuous", CollisionDetection::Continuous, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ChangingALayerAtRunTimeChangesWhatMeets) {
  SceneObject& ground = floor();
  ground.setLayer(12);
  // Only layers 12 and 13 stop meeting. The crate starts on layer 0 and must therefore still land
  // on the floor.
  world().setLayersCollide(12, 13, false);
  SceneObject& crate = box("Crate", {0, 0.6f, 0}, Vec3(1));
  body(crate);
  steps(30);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f) << "layer 0 meets the floor";
  crate.setLayer(13);
  crate.getComponent<RigidBody>()->wakeUp();
  // 0.6 s of free fall is about 1.8 m, taking the crate from 0.5 to roughly -1.3, well under the
  // floor.
  steps(30);
  EXPECT_LT(crate.transform().position().y, -0.5f) << "layer 13 falls through it";
}

TEST_F(PhysicsTest, CollidersAreDrawnWhenTheCategoryIsOn) {
  floor();
  SceneObject& crate = box("Crate", {0, 3, 0}, Vec3(1));
  body(crate);
  DebugDraw& dd = rt.rt.services().require<DebugDraw>();
  dd.clear();
  steps(1);
  EXPECT_TRUE(dd.lines().empty()) << "off: nothing added";
  dd.setEnabled(DebugCategory::Colliders, true);
  // The lines are added during a step, and they add up until cleared: a second step here would
  // break the count of 24.
  steps(1);
  // Two boxes of 12 edges each.
  EXPECT_EQ(dd.lines().size(), 24u);
  dd.setEnabled(DebugCategory::Colliders, false);
  dd.clear();
}

TEST_F(PhysicsTest, ObjectsKeptAcrossLoadsKeepTheirPhysics) {
  SceneObject& lamp = box("Lamp", {0, 5, 0}, Vec3(0.5f));
  body(lamp);
  steps(2);
  // Done before the active scene is replaced, so the lamp lives in the persistent scene by then
  // and the reference to it stays usable.
  rt.ctx().world.keepAcrossLoads(lamp);
  rt.ctx().world.setActiveScene(std::make_unique<Scene>(rt.ctx(), "next"));
  // With the two steps before the load this makes 12, a fall of about 0.31 m to 4.69. The first
  // two alone account for just 0.012 m, so passing the 4.8 mark proves that the lamp kept falling
  // after the load.
  steps(10);
  Scene& kept = rt.ctx().world.persistentScene();
  auto hit = raycast(kept, {{0, 10, 0}, {0, -1, 0}}, 20, kAllLayers);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->object(), &lamp);
  EXPECT_LT(lamp.transform().position().y, 4.8f) << "still falling under gravity";
}

}  // namespace
}  // namespace physicstest
