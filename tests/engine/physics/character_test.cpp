#include "engine/core/mesh_builder.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

namespace physicstest {
namespace {

// Moves its body each physics step the way the player controller does: to the
// object's position plus the wished velocity times the step.
class Walker : public Behaviour {
 public:
  Vec3 wish{0};
  void fixedUpdate() override {
    if (glm::dot(wish, wish) > 0)
      object().getComponent<RigidBody>()->movePosition(transform().position() +
                                                       wish * time().deltaTime());
  }
};

constexpr float kRadius = 0.4f, kHeight = 1.8f;
constexpr float kSprint = 2.4f * 3.0f;  // sprint boost times the walking speed (m/s)

class Character : public PhysicsTest {
 protected:
  SceneObject* player = nullptr;
  RigidBody* rb = nullptr;
  Walker* walker = nullptr;

  // The player: feet at its origin, a 0.4 x 1.8 m capsule above them.
  void spawn(const Vec3& feet) {
    player = &rt.create("Player");
    player->setTag("Player");
    player->transform().setPosition(feet);
    auto& cap = player->addComponent<CapsuleCollider>();
    cap.setRadius(kRadius);
    cap.setHeight(kHeight);
    cap.setCenter({0, kHeight / 2, 0});
    rb = &player->addComponent<RigidBody>();
    rb->setCharacter(true);
    rb->setFreezeRotation({true, true, true});
    rb->setStepHeight(0.3f);  // the game's player: steps up to 0.3 m, slopes up to 40 degrees
    rb->setSlopeLimit(40);
    walker = &player->addComponent<Walker>();
    steps(1);  // Walker starts
  }
  Vec3 feet() const { return player->transform().position(); }
};

TEST_F(Character, LandsOnTheFloorAndStands) {
  floor();
  spawn({0, 2, 0});
  steps(100);
  EXPECT_TRUE(rb->isGrounded());
  EXPECT_NEAR(feet().y, 0, 0.02f) << "a skin's width above the floor";
  const Vec3 rest = feet();
  steps(100);
  EXPECT_EQ(feet(), rest) << "standing still is exactly still";
  EXPECT_EQ(rb->velocity(), Vec3(0));
}

TEST_F(Character, WalksAtTheWishedSpeedAndReportsIt) {
  floor();
  spawn({0, 0, 0});
  steps(20);
  walker->wish = {0, 0, 3};
  steps(50);  // 1 s at 3 m/s
  EXPECT_NEAR(feet().z, 3, 0.01f);
  EXPECT_NEAR(rb->velocity().z, 3, 1e-3f);
  EXPECT_NEAR(rb->velocity().y, 0, 1e-3f);
}

// Walls the player sprints into head on or at an angle for 10 s.
struct WallCase {
  const char* name;
  float thickness;  // 0: a single two-sided quad of a mesh
  float approach;   // degrees between the run and the wall's normal
};

class ThinWalls : public Character, public ::testing::WithParamInterface<WallCase> {};

TEST_P(ThinWalls, SprintingIntoAWallForTenSecondsNeverPassesIt) {
  const WallCase& c = GetParam();
  floor(200);
  // The wall's near face at z = 3.
  if (c.thickness > 0) {
    box("Wall", {0, 1.5f, 3 + c.thickness / 2}, {200, 3, c.thickness});
  } else {
    SceneObject& w = rt.create("Wall");
    MeshBuilder mb;
    mb.quad({-100, 0, 3}, {-100, 3, 3}, {100, 3, 3}, {100, 0, 3}, Color::white());
    w.addComponent<MeshFilter>().mesh = mb.build();
    w.addComponent<MeshCollider>();
  }
  spawn({0, 0, 0});
  steps(10);
  const float a = c.approach * kDegToRad;
  walker->wish = Vec3(std::sin(a), 0, std::cos(a)) * kSprint;
  float furthest = -1e9f;
  for (int i = 0; i < 500; ++i) {
    steps(1);
    furthest = std::max(furthest, feet().z);
    ASSERT_LT(feet().z, 3 - kRadius) << "passed into the wall at step " << i;
  }
  EXPECT_GT(furthest, 3 - kRadius - 0.05f) << "reached the wall";
  EXPECT_NEAR(feet().y, 0, 0.02f) << "neither climbed nor sank";
  if (c.approach > 0) {
    // Sliding along it at the wish's share along the wall, minus the first ~0.4 s of approach.
    EXPECT_GT(feet().x, kSprint * std::sin(a) * 9);
  }
}

INSTANTIATE_TEST_SUITE_P(Character, ThinWalls,
                         ::testing::Values(WallCase{"wall_10cm_head_on", 0.1f, 0},
                                           WallCase{"door_4cm_head_on", 0.04f, 0},
                                           WallCase{"door_4cm_at_45", 0.04f, 45},
                                           WallCase{"wall_10cm_at_80", 0.1f, 80},
                                           WallCase{"mesh_quad_head_on", 0, 0},
                                           WallCase{"mesh_quad_at_30", 0, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Character, PushedIntoACornerItStaysExactlyStill) {
  floor();
  box("WallX", {3.05f, 1.5f, 0}, {0.1f, 3, 10});  // face at x = 3
  box("WallZ", {0, 1.5f, 3.05f}, {10, 3, 0.1f});  // face at z = 3
  spawn({0, 0, 0});
  walker->wish = Vec3(1, 0, 1) * kSprint / std::sqrt(2.0f);
  steps(100);
  const Vec3 held = feet();
  EXPECT_NEAR(held.x, 3 - kRadius, 0.05f);
  EXPECT_NEAR(held.z, 3 - kRadius, 0.05f);
  for (int i = 0; i < 100; ++i) {
    steps(1);
    ASSERT_LT(glm::length(feet() - held), 1e-5f) << "moved at step " << i;
  }
}

TEST_F(Character, InAnAcuteWedgeItStaysStill) {
  floor();
  // Two walls meeting at 40 degrees ahead of the player, opening toward -z.
  SceneObject& left = box("Left", {-1.2f, 1.5f, 4}, {0.2f, 3, 8});
  left.transform().setEulerAngles({0, 20, 0});
  SceneObject& right = box("Right", {1.2f, 1.5f, 4}, {0.2f, 3, 8});
  right.transform().setEulerAngles({0, -20, 0});
  spawn({0, 0, 0});
  walker->wish = {0, 0, kSprint};
  steps(150);
  const Vec3 held = feet();
  for (int i = 0; i < 100; ++i) {
    steps(1);
    ASSERT_LT(glm::length(feet() - held), 1e-4f) << "moved at step " << i;
  }
}

struct StairCase {
  const char* name;
  float rise;
  bool climbs;
};

class Stairs : public Character, public ::testing::WithParamInterface<StairCase> {};

TEST_P(Stairs, ClimbsStepsUpToItsStepHeight) {
  const StairCase& c = GetParam();
  floor(60);
  const int count = 5;
  // Step i: a block 3 m wide whose top is (i + 1) rise high, from z = 1 + 0.4 i to z = 11.
  for (int i = 0; i < count; ++i) {
    const float top = c.rise * static_cast<float>(i + 1);
    const float front = 1 + 0.4f * static_cast<float>(i);
    box("Step" + std::to_string(i), {0, top / 2, (front + 11) / 2}, {3, top, 11 - front});
  }
  spawn({0, 0, 0});
  walker->wish = {0, 0, 3};
  steps(150);  // 3 s at 3 m/s: 9 m wished
  if (c.climbs) {
    EXPECT_NEAR(feet().y, c.rise * count, 0.03f) << "on the top";
    EXPECT_GT(feet().z, 5);
  } else {
    EXPECT_NEAR(feet().y, 0, 0.02f) << "stayed below";
    EXPECT_LT(feet().z, 1 - kRadius + 0.02f);
  }
}

INSTANTIATE_TEST_SUITE_P(Character, Stairs,
                         ::testing::Values(StairCase{"rise_15cm", 0.15f, true},
                                           StairCase{"rise_25cm", 0.25f, true},
                                           StairCase{"rise_30cm", 0.3f, true},
                                           StairCase{"rise_45cm", 0.45f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Character, WalksDownStairsWithoutLeavingThem) {
  floor(60);
  for (int i = 0; i < 5; ++i) {
    const float top = 0.25f * static_cast<float>(5 - i);
    const float back = 1 + 0.4f * static_cast<float>(i);
    box("Step" + std::to_string(i), {0, top / 2, (back - 9) / 2}, {3, top, back + 9});
  }
  spawn({0, 1.25f, 0});  // on the top, the stair going down along +z
  steps(20);
  walker->wish = {0, 0, 3};
  for (int i = 0; i < 75; ++i) {
    steps(1);
    ASSERT_TRUE(rb->isGrounded()) << "left the ground at step " << i;
  }
  EXPECT_NEAR(feet().y, 0, 0.02f);
}

struct SlopeCase {
  const char* name;
  float degrees;
  bool stands;
};

class Slopes : public Character, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(Slopes, StandsStillOnWalkableSlopesAndSlidesOffSteepOnes) {
  const SlopeCase& c = GetParam();
  // A ramp rising toward +z: a thick slab tilted about x (negative pitch raises +z).
  SceneObject& ramp = box("Ramp", {0, -2, 0}, {10, 4, 20});
  ramp.transform().setEulerAngles({-c.degrees, 0, 0});
  spawn({0, 3, 0});
  steps(100);  // land and settle
  const Vec3 settled = feet();
  steps(150);  // 3 s with no input
  if (c.stands) {
    EXPECT_TRUE(rb->isGrounded());
    EXPECT_LT(glm::length(feet() - settled), 1e-5f);
    EXPECT_NEAR(glm::dot(rb->groundNormal(), kUp), std::cos(c.degrees * kDegToRad), 1e-3f);
  } else {
    EXPECT_LT(feet().y, settled.y - 0.5f) << "slid down";
  }
}

INSTANTIATE_TEST_SUITE_P(Character, Slopes,
                         ::testing::Values(SlopeCase{"flat", 0, true}, SlopeCase{"deg20", 20, true},
                                           SlopeCase{"deg30", 30, true},
                                           SlopeCase{"deg40", 40, true},
                                           SlopeCase{"deg55", 55, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Character, WalksUpAWalkableRamp) {
  floor(60);
  SceneObject& ramp = box("Ramp", {0, 0, 6}, {4, 0.2f, 8});
  ramp.transform().setEulerAngles({-30, 0, 0});  // rises toward +z, top near y = 2
  spawn({0, 0, 0});
  walker->wish = {0, 0, 3};
  float highest = 0;
  for (int i = 0; i < 250; ++i) {
    steps(1);
    highest = std::max(highest, feet().y);
  }
  EXPECT_GT(highest, 1.9f) << "reached the top end (y 2.1) before walking off it";
}

TEST_F(Character, ACollisionBeginsWhenItWalksIntoAProp) {
  floor();
  // A noise prop: a kinematic body until the noise.
  SceneObject& prop = box("Bucket", {0, 0.25f, 2}, Vec3(0.5f));
  body(prop).setKinematic(true);
  auto& onProp = prop.addComponent<Listener>();
  spawn({0, 0, 0});
  walker->wish = {0, 0, 3};
  steps(50);
  EXPECT_EQ(onProp.count("hit Player"), 1);
  EXPECT_LT(feet().z, 2 - 0.25f - kRadius + 0.02f) << "blocked by the kinematic prop";
  // Standing against it is still touching: no new hit. Stepping away and back is.
  walker->wish = {0, 0, 0};
  steps(20);
  EXPECT_EQ(onProp.count("hit Player"), 1);
  walker->wish = {0, 0, -3};
  steps(20);
  walker->wish = {0, 0, 3};
  steps(30);
  EXPECT_EQ(onProp.count("hit Player"), 2);
}

TEST_F(Character, PushesDynamicPropsAside) {
  floor();
  SceneObject& crate = box("Crate", {0, 0.25f, 2}, Vec3(0.5f));
  body(crate, 2);
  spawn({0, 0, 0});
  walker->wish = {0, 0, 3};
  steps(100);
  EXPECT_GT(crate.transform().position().z, 2.5f) << "pushed forward";
  EXPECT_GT(feet().z, 2);
}

TEST_F(Character, EntersTriggerVolumes) {
  floor();
  SceneObject& goal = box("end", {0, 1, 4}, {2, 2, 1}, true);
  auto& heard = goal.addComponent<Listener>();
  spawn({0, 0, 0});
  auto& onPlayer = player->addComponent<Listener>();
  walker->wish = {0, 0, 3};
  steps(100);
  EXPECT_EQ(heard.changes(), (std::vector<std::string>{"enter Player", "exit Player"}));
  EXPECT_EQ(onPlayer.count("enter end"), 1);
}

TEST_F(Character, IsPushedOutOfAColliderThatMovesIntoIt) {
  floor();
  spawn({0, 0, 0});
  steps(10);
  // A door swings shut through where the player stands.
  SceneObject& door = box("Door", {3, 1.5f, 0}, {1, 3, 0.1f});
  door.transform().setPosition({0.2f, 1.5f, 0.1f});
  steps(5);
  // Out of the 0.1 m slab centred at z = 0.1: the capsule's side clear of z = 0.05..0.15.
  const float z = feet().z;
  EXPECT_TRUE(z < 0.05f - kRadius + 0.01f || z > 0.15f + kRadius - 0.01f) << "at z = " << z;
}

TEST_F(Character, FallsWhenItWalksOffALedge) {
  box("Ledge", {0, 1.5f, 0}, {4, 3, 4});  // top at y = 3, edge at z = 2
  floor(60);
  spawn({0, 3, 0});
  walker->wish = {0, 0, 3};
  steps(120);  // 2 m to the edge (0.7 s), 3 m of fall (0.8 s)
  EXPECT_NEAR(feet().y, 0, 0.02f);
  EXPECT_TRUE(rb->isGrounded());
}

TEST_F(Character, TeleportingItByItsTransformIsTakenAsIs) {
  floor();
  spawn({0, 0, 0});
  steps(10);
  player->transform().setPosition({5, 0.5f, 5});  // hiding places put the player like this
  steps(1);
  EXPECT_NEAR(feet().x, 5, 1e-5f);
  EXPECT_NEAR(feet().z, 5, 1e-5f);
  EXPECT_EQ(rb->position(), feet());
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

TEST_F(Character, ClimbsAStaircaseMeshToTheNextFloor) {
  floor(60);
  // 12 steps of 0.25 m rise and 0.3 m run: 3 m up, like the stair between the floors.
  SceneObject& stairs = rt.create("Stairs");
  stairs.addComponent<MeshFilter>().mesh =
      MeshBuilder().stairs({0, 0, 2}, 1.6f, 3, 3.6f, 12).build();  // z 2 .. 5.6
  stairs.addComponent<MeshCollider>();
  box("Landing", {0, 2.9f, 10.6f}, {3, 0.2f, 10});  // top at 3.0, from z 5.6 to 15.6
  spawn({0, 0, 0});
  walker->wish = {0, 0, 3};
  steps(150);  // 9 m wished: up the 3.6 m flight and onto the landing
  EXPECT_NEAR(feet().y, 3, 0.05f);
  EXPECT_GT(feet().z, 6);
}

}  // namespace
}  // namespace physicstest
