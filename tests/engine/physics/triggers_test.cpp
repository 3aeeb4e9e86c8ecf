#include "tests/engine/physics/physics_fixture.hpp"

namespace physicstest {
namespace {

// A 2 m trigger volume at the origin and a 0.5 m crate that glides through it
// along +x at 5 m/s without gravity: 0.1 m per step, from x = -3.
class TriggerVolume : public PhysicsTest {
 protected:
  SceneObject* volume = nullptr;
  SceneObject* crate = nullptr;
  Listener* inVolume = nullptr;
  Listener* onCrate = nullptr;

  void SetUp() override {
    volume = &box("Volume", {0, 0, 0}, Vec3(2), true);
    inVolume = &volume->addComponent<Listener>();
    crate = &box("Crate", {-3, 0, 0}, Vec3(0.5f));
    onCrate = &crate->addComponent<Listener>();
    RigidBody& b = body(*crate);
    b.setUseGravity(false);
    b.setVelocity({5, 0, 0});
  }
  // Overlap begins when the crate's front (x + 0.25) passes the volume's face at -1:
  // x > -1.25, reached by step 18 (x = -3 + 0.1 * 18 = -1.2). A step finds contacts where
  // bodies stood when it began, so the enter comes with step 19. The back (x - 0.25) leaves
  // +1 once x > 1.25, by step 43 (x = 1.3): the exit comes with step 44.
};

TEST_F(TriggerVolume, ABodyPassingThroughEntersStaysAndExitsOnce) {
  steps(18);
  EXPECT_TRUE(inVolume->heard.empty());
  steps(1);
  EXPECT_EQ(inVolume->heard, (std::vector<std::string>{"enter Crate"}));
  EXPECT_EQ(onCrate->heard, (std::vector<std::string>{"enter Volume"})) << "both sides hear";
  steps(24);
  EXPECT_EQ(inVolume->count("stay Crate"), 24);
  EXPECT_EQ(inVolume->count("exit Crate"), 0);
  steps(1);
  EXPECT_EQ(inVolume->changes(), (std::vector<std::string>{"enter Crate", "exit Crate"}));
  EXPECT_EQ(onCrate->changes(), (std::vector<std::string>{"enter Volume", "exit Volume"}));
  steps(20);
  EXPECT_EQ(inVolume->changes().size(), 2u);
}

TEST_F(TriggerVolume, DisablingTheTriggerSendsTheExitAtOnce) {
  steps(25);
  ASSERT_EQ(inVolume->count("enter Crate"), 1);
  volume->getComponent<BoxCollider>()->setEnabled(false);
  // The crate hears the exit now; the disabled trigger's own side hears nothing more.
  EXPECT_EQ(onCrate->changes(), (std::vector<std::string>{"enter Volume", "exit Volume"}));
  EXPECT_EQ(inVolume->changes(), (std::vector<std::string>{"enter Crate"}));
  steps(5);
  EXPECT_EQ(onCrate->changes().size(), 2u);
  // Enabled again while the crate is still inside (x = -0.5): a fresh enter.
  volume->getComponent<BoxCollider>()->setEnabled(true);
  steps(1);
  EXPECT_EQ(inVolume->count("enter Crate"), 2);
  EXPECT_EQ(onCrate->count("enter Volume"), 2);
}

TEST_F(TriggerVolume, DeactivatingTheBodySendsTheExitToTheTrigger) {
  steps(25);
  crate->setActive(false);
  EXPECT_EQ(inVolume->changes(), (std::vector<std::string>{"enter Crate", "exit Crate"}));
  EXPECT_EQ(onCrate->changes(), (std::vector<std::string>{"enter Volume"}));
}

TEST_F(TriggerVolume, ADestroyedBodyLeavesAtTheFrameEndAndHearsNothingMore) {
  steps(25);
  crate->getComponent<Listener>()->heard.clear();
  scene().ctx().world.destroy(*crate);
  // Destroyed objects go at the end of the frame; the trigger hears the exit then. The
  // frame's step before that reports nothing about the dying crate.
  const size_t before = inVolume->heard.size();
  steps(1);
  ASSERT_EQ(inVolume->heard.size(), before + 1);
  EXPECT_EQ(inVolume->heard.back(), "exit Crate");
  steps(5);
  EXPECT_EQ(inVolume->heard.size(), before + 1);
}

TEST_F(TriggerVolume, ADestroyedTriggerSendsTheExitToTheBody) {
  steps(25);
  scene().ctx().world.destroy(*volume);
  steps(1);
  EXPECT_EQ(onCrate->changes(), (std::vector<std::string>{"enter Volume", "exit Volume"}));
}

TEST_F(TriggerVolume, IgnoredLayersNeverMeet) {
  volume->setLayer(8);
  crate->setLayer(9);
  world().setLayersCollide(8, 9, false);
  steps(60);
  EXPECT_TRUE(inVolume->heard.empty());
  EXPECT_TRUE(onCrate->heard.empty());
}

TEST_F(PhysicsTest, AStaticTriggerHearsAColliderMovedByItsTransform) {
  // The clown has no body: the nav agent moves its capsule by its transform.
  SceneObject& door = box("door", {0, 1, 0}, {2, 2, 0.5f}, true);
  auto& heard = door.addComponent<Listener>();
  SceneObject& clown = rt.create("Clown");
  clown.addComponent<CapsuleCollider>();
  clown.transform().setPosition({0, 1, -3});
  steps(2);
  EXPECT_TRUE(heard.heard.empty());
  for (int i = 0; i < 60; ++i) {
    clown.transform().translate({0, 0, 0.1f}, Space::World);
    steps(1);
  }
  // z from -3 to +3: through the doorway and out again.
  EXPECT_EQ(heard.changes(), (std::vector<std::string>{"enter Clown", "exit Clown"}));
}

TEST_F(PhysicsTest, AKinematicBodyMeetsAStaticTrigger) {
  SceneObject& end = box("end", {5, 0, 0}, Vec3(1), true);
  auto& heard = end.addComponent<Listener>();
  SceneObject& cart = box("Cart", {0, 0, 0}, Vec3(0.5f));
  RigidBody& b = body(cart);
  b.setKinematic(true);
  for (int i = 1; i <= 30; ++i) {
    b.movePosition({0.2f * static_cast<float>(i), 0, 0});
    steps(1);
  }
  // Kinematic bodies are where they travel to when the step looks for contacts: overlap
  // from x = 4.4 (step 22, front 4.65 past 4.5) to x = 5.8 (step 29, back 5.55 past 5.5).
  EXPECT_EQ(heard.changes(), (std::vector<std::string>{"enter Cart", "exit Cart"}));
  EXPECT_EQ(heard.count("stay Cart"), 6);
  EXPECT_NEAR(cart.transform().position().x, 6, 1e-4f);
}

TEST_F(PhysicsTest, ATriggerOnABodyWithSolidPartsRidesAlong) {
  SceneObject& sensor = box("Sensor", {10, 0.5f, 0}, Vec3(1), true);
  auto& heard = sensor.addComponent<Listener>();
  // A cart with a solid box and, on a child, a 1 m trigger "nose" 1 m ahead of it.
  SceneObject& cart = box("Cart", {0, 0.5f, 0}, Vec3(1));
  SceneObject& nose = box("Nose", {1, 0.5f, 0}, Vec3(1), true, &cart);
  RigidBody& b = body(cart);
  b.setUseGravity(false);
  b.setVelocity({5, 0, 0});
  steps(95);  // the cart at x = 9.5 (9..10), its nose at 10.5 (10..11): both in 9.5..10.5
  // Only the nose is a trigger; the sensor trigger meets both the solid cart and the nose.
  EXPECT_EQ(heard.count("enter Cart"), 1);
  EXPECT_EQ(heard.count("enter Nose"), 1);
  EXPECT_EQ(nose.getComponent<BoxCollider>()->attachedRigidBody(), &b);
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

// An objective trigger that reacts once and is gone: it turns itself off and
// destroys its object from inside its own enter callback.
class OneShot : public Behaviour {
 public:
  int* fired = nullptr;  // outlives the behaviour, which destroys itself
  void onTriggerEnter(Collider&) override {
    ++*fired;
    object().getComponent<BoxCollider>()->setEnabled(false);
    destroy(object());
  }
};

TEST_F(PhysicsTest, ACallbackMayDisableAndDestroyWhatItIsCalledFor) {
  SceneObject& once = box("Once", {0, 0, 0}, Vec3(2), true);
  int fired = 0;
  once.addComponent<OneShot>().fired = &fired;
  SceneObject& crate = box("Crate", {-1.5f, 0, 0}, Vec3(0.5f));
  auto& heard = crate.addComponent<Listener>();
  RigidBody& b = body(crate);
  b.setUseGravity(false);
  b.setVelocity({5, 0, 0});
  steps(30);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(heard.changes(), (std::vector<std::string>{"enter Once", "exit Once"}));
  EXPECT_EQ(scene().findObject("Once"), nullptr);
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

// A footprint of the guide: made inside a "floor" volume, it rises while it is
// in one and stops once it is out.
class Footprint : public Behaviour {
 public:
  int entered = 0;
  void onTriggerEnter(Collider& c) override {
    if (c.object().compareTag("floor")) ++entered;
  }
  void onTriggerStay(Collider& c) override {
    if (c.object().compareTag("floor")) transform().translate({0, 0.1f, 0}, Space::World);
  }
};

TEST_F(PhysicsTest, ATriggerMadeInsideAStaticVolumeHearsItWithoutMoving) {
  SceneObject& volume = box("Raised", {0, 0.5f, 0}, {4, 1, 4}, true);
  volume.setTag("floor");
  steps(5);
  SceneObject& print = box("Footprint", {0, 0.2f, 0}, {0.3f, 0.02f, 0.3f}, true);
  auto& fp = print.addComponent<Footprint>();
  steps(20);
  EXPECT_EQ(fp.entered, 1);
  // From y = 0.2 by 0.1 a step while any part is below the volume's top at 1.0: out above
  // y = 1.01, so it stops at 1.1.
  EXPECT_NEAR(print.transform().position().y, 1.1f, 1e-4f);
}

TEST_F(PhysicsTest, TwoStaticCollidersPlacedOverlappingAreReportedOnceAndKeepStaying) {
  SceneObject& zone = box("Zone", {0, 0, 0}, Vec3(2), true);
  auto& heard = zone.addComponent<Listener>();
  box("Pillar", {0.5f, 0, 0}, Vec3(0.5f));
  steps(10);
  EXPECT_EQ(heard.changes(), (std::vector<std::string>{"enter Pillar"}));
  EXPECT_EQ(heard.count("stay Pillar"), 9);
}

}  // namespace
}  // namespace physicstest
