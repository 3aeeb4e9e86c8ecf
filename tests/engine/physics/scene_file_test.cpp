// Physics set up from a scene file the way the game's scenes do it: layer
// names, the collision matrix, a character player, props and triggers.
#include <gtest/gtest.h>

#include "engine/physics/physics.hpp"
#include "engine/scene/scene_manager.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace engine;
using namespace engine::physics;

// Loads a physics scene from JSON text through the scene manager, then checks the bodies,
// colliders and layer matrix it produced. Setup loads the build list first, because the scene text
// refers to layers by name. Each test then calls loadSceneText and checks the load status; the two
// that expect success go on to step the runtime and read the objects back by name.
class PhysicsScene : public ::testing::Test {
 protected:
  void SetUp() override {
    t.assets().setRoot(testsupport::projectRoot() + "/assets");
    manager = std::make_shared<scene::SceneManager>(t.rt);
    t.rt.addModule(manager);
    ASSERT_TRUE(manager->loadBuildList("scenes/build.json"));  // the layer names
  }
  // Dereferences the lookup without a check, so the name must exist in a loaded scene; the tests
  // assert Ready before calling it.
  SceneObject& object(const char* name) { return *t.rt.world().findObject(name); }
  // Declared before manager because members are built in order and destroyed in reverse, and the
  // manager is constructed on t.rt.
  testsupport::TestRuntime t;
  std::shared_ptr<scene::SceneManager> manager;
};

constexpr const char* kScene = R"({
  "format": 1, "name": "physics",
  "objects": [
    { "name": "Physics", "components": [ { "type": "PhysicsSettings", "fields": {
        "gravity": [0, -9.81, 0], "ignoredLayerPairs": [["Player", "Props"], ["Triggers"]] } } ] },
    { "name": "Ground", "tag": "floor", "components": [
        { "type": "MeshFilter", "fields": { "mesh": "box 20 0.2 20 0 -0.1 0" } },
        { "type": "MeshCollider" } ] },
    { "name": "end", "layer": "Triggers", "position": [0, 1, -4], "components": [
        { "type": "BoxCollider", "fields": { "isTrigger": true, "size": [4, 2, 1] } } ] },
    { "name": "Player", "tag": "Player", "layer": "Player", "position": [0, 0.05, 0],
      "components": [
        { "type": "CapsuleCollider", "fields": {
            "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0], "direction": "Y" } },
        { "type": "BoxCollider", "fields": { "size": [0.4, 1.2, 0.4], "center": [0, 0.9, 0] } },
        { "type": "RigidBody", "fields": { "mass": 70, "character": true,
            "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true } } ] },
    { "name": "Crate", "layer": "Props", "position": [0, 0.25, -2], "components": [
        { "type": "BoxCollider", "fields": { "size": [0.5, 0.5, 0.5], "friction": 0.8 } },
        { "type": "RigidBody", "fields": { "mass": 5, "collisionDetection": "Continuous" } } ] },
    { "name": "Clown", "layer": "Clown", "position": [5, 0, 0], "components": [
        { "type": "CapsuleCollider", "fields": { "center": [0, 1, 0] } },
        { "type": "RigidBody", "fields": { "isKinematic": true } } ] }
  ]
})";

TEST_F(PhysicsScene, ASceneFileSetsUpTheWorldItsBodiesAndItsMatrix) {
  auto load = manager->loadSceneText(kScene, "physics.json");
  ASSERT_EQ(load->status(), scene::LoadStatus::Ready) << load->error();
  Scene& s = *t.rt.world().activeScene();
  PhysicsWorld& world = s.system<PhysicsWorld>();
  EXPECT_FALSE(world.layersCollide(8, 11)) << "Player and Props";
  EXPECT_FALSE(world.layersCollide(12, 12)) << "Triggers among themselves";
  EXPECT_TRUE(world.layersCollide(8, 12));
  auto* player = object("Player").getComponent<RigidBody>();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->character());
  EXPECT_FLOAT_EQ(player->mass(), 70);
  EXPECT_EQ(object("Crate").getComponent<RigidBody>()->collisionDetection(),
            CollisionDetection::Continuous);
  t.step(60);
  EXPECT_TRUE(player->isGrounded());
  EXPECT_NEAR(object("Player").transform().position().y, 0, 0.02f);
  EXPECT_NEAR(object("Crate").transform().position().y, 0.25f, 0.02f) << "rests on the mesh";
  // Player, Crate and the kinematic Clown.
  EXPECT_EQ(world.stats().bodies, 3);
  // Ground's mesh and the "end" trigger, the two colliders without a RigidBody.
  EXPECT_EQ(world.stats().staticColliders, 2);
}

TEST_F(PhysicsScene, IgnoredLayersWalkThroughEachOther) {
  auto load = manager->loadSceneText(kScene, "physics.json");
  ASSERT_EQ(load->status(), scene::LoadStatus::Ready) << load->error();
  auto* player = object("Player").getComponent<RigidBody>();
  for (int i = 0; i < 100; ++i) {
    // Each target is 0.06 beyond the current position, so any blocked step would leave the player
    // short of -6.
    player->movePosition(object("Player").transform().position() + Vec3(0, 0, -3 * 0.02f));
    t.step(1, 0.02);
  }
  // 2 s at 3 m/s toward -z: through the crate (Props is ignored by Player) to z = -6.
  EXPECT_NEAR(object("Player").transform().position().z, -6, 0.01f);
  EXPECT_NEAR(object("Crate").transform().position().z, -2, 0.01f) << "never pushed";
}

TEST_F(PhysicsScene, ABadFieldRefusesTheScene) {
  std::string text = kScene;
  // The 16 characters replaced are exactly the quoted key, colon, space and quoted Y. The text
  // stays valid JSON, so the load fails on the field's value and not on parsing.
  text.replace(text.find("\"direction\": \"Y\""), 16, "\"direction\": \"W\"");
  auto load = manager->loadSceneText(text, "physics.json");
  EXPECT_EQ(load->status(), scene::LoadStatus::Failed);
  EXPECT_NE(load->error().find("direction"), std::string::npos) << load->error();
}

}  // namespace
