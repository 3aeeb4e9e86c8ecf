// NavAgent on small scenes: arriving, turning, stairs, doors, being moved by
// code, being held back, time scale 0, bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/debug_draw.hpp"
#include "tests/engine/nav/nav_fixtures.hpp"
#include "tests/support/test_world.hpp"

using namespace navtest;
using testsupport::TestRuntime;

namespace {

constexpr double kDt = TestRuntime::kDelta;

NavAgent& addAgent(Scene& scene, const Vec3& at, const char* name = "Clown") {
  SceneObject& o = scene.createObject(name);
  o.transform().setPosition(at);
  NavAgent& a = o.addComponent<NavAgent>();
  a.radius = 0.4f;
  return a;
}

// Steps frames until `done` holds (checked after each frame) or `seconds` pass;
// the number of frames stepped, or -1 when time ran out.
int stepUntil(TestRuntime& t, const std::function<bool()>& done, double seconds) {
  const int frames = static_cast<int>(seconds / kDt);
  for (int i = 1; i <= frames; ++i) {
    t.step();
    if (done()) return i;
  }
  return -1;
}

float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

bool settled(const NavAgent& a) {
  return a.hasPath() && !a.pathPending() && glm::length(a.velocity()) < 1e-3f;
}

void buildOpenFloor(Scene& scene) {
  addSettings(scene);
  addFloor(scene, "Floor", 0, 0, 20, 20);
  ASSERT_TRUE(bakeNow(scene).ok());
}

// Holds an object at one spot from update(), as something in its way would.
class Holder : public Behaviour {
 public:
  Vec3 spot{0};
  void update() override { transform().setPosition(spot); }
};

}  // namespace

struct StopCase {
  float stoppingDistance;
  bool autoBraking;
};

class NavAgentArrival : public testing::TestWithParam<StopCase> {};

TEST_P(NavAgentArrival, StopsWithinTheStoppingDistanceOfTheDestination) {
  const StopCase c = GetParam();
  TestRuntime t;
  buildOpenFloor(t.scene());
  NavAgent& a = addAgent(t.scene(), {-6, 0, 0});
  a.stoppingDistance = c.stoppingDistance;
  a.autoBraking = c.autoBraking;
  const Vec3 goal(6, 0, 0);
  ASSERT_TRUE(a.setDestination(goal));
  EXPECT_TRUE(a.pathPending());
  EXPECT_FLOAT_EQ(a.remainingDistance(), 12.0f);  // straight, while pending

  t.step();
  EXPECT_FALSE(a.pathPending());
  EXPECT_EQ(a.pathStatus(), PathStatus::Complete);
  // 12 m at 3.5 m/s (8 m/s^2 to get there) is under 4 s; give it 10.
  ASSERT_GT(stepUntil(
                t, [&] { return settled(a); }, 10.0),
            0);
  const float left = flatDistance(a.transform().position(), goal);
  // Braking aims 5 cm inside the stopping distance, so the agent at rest is
  // strictly closer than it; the last frames miss that aim by at most one
  // frame at top speed (3.5 / 60 = 0.06 m). With no stopping distance the
  // crowd stops within 1 cm of the end (it drops closer corners).
  const float aim = std::max(0.0f, c.stoppingDistance - 0.05f);
  if (c.stoppingDistance > 0) {
    EXPECT_LT(left, c.stoppingDistance);
  }
  EXPECT_LE(left, aim + 0.011f);
  EXPECT_GE(left, aim - 0.06f);
  EXPECT_NEAR(a.remainingDistance(), left, 0.01f);
  EXPECT_EQ(a.stuckCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Distances, NavAgentArrival,
                         testing::Values(StopCase{0, true}, StopCase{0.5f, true}, StopCase{2, true},
                                         StopCase{0.5f, false}, StopCase{2, false}),
                         [](const auto& info) {
                           return fmt::format("{}cm{}",
                                              static_cast<int>(info.param.stoppingDistance * 100),
                                              info.param.autoBraking ? "Braking" : "StopDead");
                         });

TEST(NavAgent, TurnsTowardItsMotionAtItsAngularSpeed) {
  TestRuntime t;
  buildOpenFloor(t.scene());
  NavAgent& a = addAgent(t.scene(), {-6, 0, 0});  // faces +z
  a.angularSpeed = 90;
  ASSERT_TRUE(a.setDestination({6, 0, 0}));  // due +x: a yaw of 90
  // From the first frame it moves faster than the 0.1 m/s a turn needs
  // (8 m/s^2 for 1/60 s), so each frame turns 90 / 60 = 1.5 degrees.
  t.step(30);
  EXPECT_NEAR(a.transform().eulerAngles().y, 45.0f, 0.01f);
  t.step(40);  // 105 degrees' worth: it stops at the heading of the motion
  EXPECT_NEAR(a.transform().eulerAngles().y, 90.0f, 0.01f);
}

TEST(NavAgent, TimeScaleZeroStandsAgentsStill) {
  TestRuntime t;
  buildOpenFloor(t.scene());
  NavAgent& a = addAgent(t.scene(), {-6, 0, 0});
  ASSERT_TRUE(a.setDestination({6, 0, 0}));
  t.step(20);
  const Vec3 before = a.transform().position();
  t.clock().setTimeScale(0);
  t.step(60);
  EXPECT_EQ(a.transform().position(), before);
  t.clock().setTimeScale(1);
  t.step(10);
  EXPECT_GT(a.transform().position().x, before.x + 0.3f);
}

class NavAgentStairs : public testing::TestWithParam<Connector> {};

TEST_P(NavAgentStairs, WalksUpToTheUpperFloorWithoutGettingStuck) {
  TestRuntime t;
  buildTwoFloors(t.scene(), GetParam());
  ASSERT_TRUE(bakeNow(t.scene()).ok());
  NavAgent& a = addAgent(t.scene(), {-8, 0, 3});
  a.speed = 2;  // the clown's patrol pace
  a.acceleration = 2;
  a.stoppingDistance = 0.5f;
  const Vec3 goal(8, 3, 3);
  ASSERT_TRUE(a.setDestination(goal));
  // About 20 m of path at 2 m/s.
  ASSERT_GT(stepUntil(
                t, [&] { return settled(a); }, 30.0),
            0);
  EXPECT_LE(flatDistance(a.transform().position(), goal), 0.52f);
  EXPECT_NEAR(a.transform().position().y, 3.0f, 0.01f);
  EXPECT_EQ(a.stuckCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Connectors, NavAgentStairs,
                         testing::Values(Connector::Stairs, Connector::Ramp),
                         [](const auto& info) { return std::string(connectorName(info.param)); });

TEST(NavAgent, WalksThroughANarrowDoorwayWithoutGettingStuck) {
  TestRuntime t;
  addSettings(t.scene());
  addFloor(t.scene(), "Floor", 0, 0, 20, 20);
  // A wall at x = 0 with a 1.2 m doorway; the door itself is no source.
  addSource(t.scene(), "WallNorth", {0, 1.5f, 5.3f}, {0.2f, 3, 9.4f}, NavArea::NotWalkable);
  addSource(t.scene(), "WallSouth", {0, 1.5f, -5.3f}, {0.2f, 3, 9.4f}, NavArea::NotWalkable);
  addBox(t.scene(), "Door", {0, 1, 0}, {0.1f, 2, 1.2f});
  ASSERT_TRUE(bakeNow(t.scene()).ok());
  NavAgent& a = addAgent(t.scene(), {-6, 0, 4});
  a.speed = 3;
  a.acceleration = 3;
  const Vec3 goal(6, 0, -4);
  ASSERT_TRUE(a.setDestination(goal));
  ASSERT_GT(stepUntil(
                t, [&] { return settled(a); }, 20.0),
            0);
  EXPECT_LE(flatDistance(a.transform().position(), goal), 0.02f);
  EXPECT_EQ(a.stuckCount(), 0);
}

struct MoveCase {
  const char* name;
  Vec3 movedTo;  // where code puts the disabled agent
  float floorY;  // the floor it must land on
};

class NavAgentMoved : public testing::TestWithParam<MoveCase> {};

TEST_P(NavAgentMoved, DisabledMovedAndEnabledAgentSnapsToTheMeshAtItsNewPlace) {
  const MoveCase& c = GetParam();
  TestRuntime t;
  buildTwoFloors(t.scene(), Connector::Stairs);
  ASSERT_TRUE(bakeNow(t.scene()).ok());
  NavAgent& a = addAgent(t.scene(), {-8, 0, 3});
  ASSERT_TRUE(a.setDestination({-8, 0, -3}));
  t.step(30);

  a.setEnabled(false);
  a.transform().setPosition(c.movedTo);
  a.setEnabled(true);
  // At once: on the floor under the new place, without the old path.
  const Vec3 p = a.transform().position();
  EXPECT_FLOAT_EQ(p.x, c.movedTo.x);
  EXPECT_FLOAT_EQ(p.z, c.movedTo.z);
  EXPECT_NEAR(p.y, c.floorY, 0.01f);
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_FALSE(a.hasPath());
  t.step(60);
  EXPECT_EQ(a.transform().position(), p) << "no walking back to the old destination";
  // And it walks on from there.
  ASSERT_TRUE(a.setDestination(c.movedTo + Vec3(1, 0, 1)));
  ASSERT_GT(stepUntil(
                t, [&] { return settled(a); }, 5.0),
            0);
  EXPECT_LE(flatDistance(a.transform().position(), c.movedTo + Vec3(1, 0, 1)), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Places, NavAgentMoved,
    testing::Values(MoveCase{"AcrossTheGroundFloor", {-5, 0.3f, 1}, 0.0f},
                    MoveCase{"OntoTheUpperFloor", {6, 3.6f, 0}, 3.0f},
                    // Under the upper floor: the ground there, not the floor above.
                    MoveCase{"UnderTheUpperFloor", {6, 0.5f, 0}, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavAgent, WarpMovesAtOnceAndKeepsTheDestination) {
  TestRuntime t;
  buildOpenFloor(t.scene());
  NavAgent& a = addAgent(t.scene(), {-6, 0, 0});
  ASSERT_TRUE(a.setDestination({6, 0, 0}));
  t.step(10);
  ASSERT_TRUE(a.warp({4, 1, 5}));
  EXPECT_NEAR(a.transform().position().x, 4.0f, 1e-4f);
  EXPECT_NEAR(a.transform().position().y, 0.0f, 0.01f);
  EXPECT_TRUE(a.hasPath());
  ASSERT_GT(stepUntil(
                t, [&] { return settled(a); }, 5.0),
            0);
  EXPECT_LE(flatDistance(a.transform().position(), {6, 0, 0}), 0.02f);
}

TEST(NavAgent, SmallMovesByCodeAreFollowedNotUndone) {
  TestRuntime t;
  buildOpenFloor(t.scene());
  NavAgent& a = addAgent(t.scene(), {0, 0, 0});
  t.step();
  a.transform().setPosition({0.5f, 0, 0.3f});  // a nudge, as a push would give
  t.step();
  EXPECT_NEAR(a.transform().position().x, 0.5f, 1e-4f);
  EXPECT_NEAR(a.transform().position().z, 0.3f, 1e-4f);
}

TEST(NavAgent, HeldInPlaceReportsStuckAndPlansAgain) {
  TestRuntime t;
  buildOpenFloor(t.scene());
  NavAgent& a = addAgent(t.scene(), {-6, 0, 0});
  Holder& hold = a.object().addComponent<Holder>();
  hold.spot = {-6, 0, 0};
  ASSERT_TRUE(a.setDestination({6, 0, 0}));
  LogCapture log;
  // No progress at all: detected once the 1.5 s window has filled, and not
  // again before a second window has passed (3 s).
  t.stepSeconds(2.0);
  EXPECT_TRUE(a.isStuck());
  EXPECT_EQ(a.stuckCount(), 1);
  EXPECT_TRUE(log.containsSubstring("nav: NavAgent on '/Clown' is stuck at (-6.00, 0.00, 0.00)"));
  t.stepSeconds(1.5);
  EXPECT_EQ(a.stuckCount(), 2);

  hold.setEnabled(false);  // the way clears
  ASSERT_GT(stepUntil(
                t, [&] { return settled(a); }, 10.0),
            0);
  EXPECT_FALSE(a.isStuck());
  EXPECT_LE(flatDistance(a.transform().position(), {6, 0, 0}), 0.02f);
}

// A target walking along +z at 1 m/s for 4 s, as the player does in a chase.
Vec3 walker(int frame) { return {6, 0, std::min(4.0f, static_cast<float>(frame * kDt))}; }

TEST(NavAgent, ChasingATargetThatMovesEveryFrameKeepsOnePlanAndCatchesUp) {
  TestRuntime t;
  buildOpenFloor(t.scene());
  NavAgent& a = addAgent(t.scene(), {-6, 0, 0});
  ASSERT_TRUE(a.setDestination(walker(0)));
  t.step();
  int pendingFrames = 0;
  for (int frame = 1; frame < 360; ++frame) {
    ASSERT_TRUE(a.setDestination(walker(frame)));
    pendingFrames += a.pathPending();
    t.step();
  }
  // Each small move stretches the path; after 3 m of stretching (of the 4 m
  // walked) one fresh plan is made, and it is ready within its frame.
  EXPECT_EQ(pendingFrames, 1);
  ASSERT_GT(stepUntil(
                t, [&] { return settled(a); }, 5.0),
            0);
  EXPECT_LE(flatDistance(a.transform().position(), {6, 0, 4}), 0.02f);
  EXPECT_EQ(a.stuckCount(), 0);
}

TEST(NavAgent, HeldInPlaceWhileChasingStillReportsStuck) {
  TestRuntime t;
  buildOpenFloor(t.scene());
  NavAgent& a = addAgent(t.scene(), {-6, 0, 0});
  a.object().addComponent<Holder>().spot = {-6, 0, 0};
  for (int frame = 0; frame < 120; ++frame) {  // 2 s
    ASSERT_TRUE(a.setDestination(walker(frame)));
    t.step();
  }
  EXPECT_EQ(a.stuckCount(), 1);
}

TEST(NavAgent, BrakingForIsStoppedIsNotStuck) {
  TestRuntime t;
  buildOpenFloor(t.scene());
  NavAgent& a = addAgent(t.scene(), {-6, 0, 0});
  ASSERT_TRUE(a.setDestination({6, 0, 0}));
  t.step(30);
  a.isStopped = true;
  // From at most 3.5 m/s at 8 m/s^2: standing within 0.44 s.
  t.stepSeconds(0.5);
  EXPECT_LT(glm::length(a.velocity()), 1e-3f);
  const Vec3 held = a.transform().position();
  t.stepSeconds(2.0);
  EXPECT_EQ(a.transform().position(), held);
  EXPECT_TRUE(a.hasPath());
  EXPECT_EQ(a.stuckCount(), 0);
  a.isStopped = false;
  ASSERT_GT(stepUntil(
                t, [&] { return settled(a); }, 5.0),
            0);
  EXPECT_LE(flatDistance(a.transform().position(), {6, 0, 0}), 0.02f);
}

TEST(NavAgent, UnreachableDestinationEndsAtTheNearestReachablePointWithoutStuck) {
  TestRuntime t;
  addSettings(t.scene());
  addFloor(t.scene(), "Floor", 0, 0, 10, 10);    // x -5..5
  addFloor(t.scene(), "Platform", 10, 0, 4, 4);  // x 8..12, 3 m away
  ASSERT_TRUE(bakeNow(t.scene()).ok());
  NavAgent& a = addAgent(t.scene(), {-3, 0, 0});
  ASSERT_TRUE(a.setDestination({10, 0, 0}));
  ASSERT_GT(stepUntil(
                t, [&] { return settled(a); }, 10.0),
            0);
  EXPECT_EQ(a.pathStatus(), PathStatus::Partial);
  // The floor's mesh ends 0.4 m (the radius) before its edge at x = 5.
  EXPECT_NEAR(a.transform().position().x, 4.6f, 0.02f);
  t.stepSeconds(3.0);
  EXPECT_EQ(a.stuckCount(), 0);
}

TEST(NavAgent, AgentWithoutAMeshWaitsAndIsPlacedWhenOneIsInstalled) {
  TestRuntime t;
  addSettings(t.scene());
  addFloor(t.scene(), "Floor", 0, 0, 20, 20);
  NavAgent& a = addAgent(t.scene(), {2, 0.7f, 2});
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_FALSE(a.setDestination({5, 0, 5}));
  t.step(5);
  EXPECT_EQ(a.transform().position(), Vec3(2, 0.7f, 2));
  ASSERT_TRUE(bakeNow(t.scene()).ok());
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_NEAR(a.transform().position().y, 0.0f, 0.01f);
}

TEST(NavAgent, DisabledAgentIgnoresOrders) {
  TestRuntime t;
  buildOpenFloor(t.scene());
  NavAgent& a = addAgent(t.scene(), {0, 0, 0});
  a.setEnabled(false);
  const Vec3 at = a.transform().position();
  EXPECT_FALSE(a.setDestination({5, 0, 0}));
  EXPECT_FALSE(a.warp({3, 0, 0}));
  t.step(30);
  EXPECT_EQ(a.transform().position(), at);
  EXPECT_FALSE(a.hasPath());
}

// Bad input -----------------------------------------------------------------------

TEST(NavAgent, DestinationFarFromTheMeshIsRefusedWithALineNamingTheObject) {
  TestRuntime t;
  buildOpenFloor(t.scene());
  NavAgent& a = addAgent(t.scene(), {0, 0, 0});
  LogCapture log;
  EXPECT_FALSE(a.setDestination({50, 0, 0}));
  EXPECT_FALSE(a.setDestination({50, 0, 1}));  // asked again: no second line
  EXPECT_FALSE(a.setDestination({NAN, 0, 0}));
  EXPECT_FALSE(a.hasPath());
  EXPECT_EQ(log.count("nav: NavAgent on '/Clown': no navigation mesh near the destination "
                      "(50.00, 0.00, 0.00); it stays put"),
            1u);
  EXPECT_TRUE(log.containsSubstring("nav: NavAgent on '/Clown': the destination is not finite"));
}

TEST(NavAgent, NonFinitePositionIsPutBackWithALine) {
  TestRuntime t;
  buildOpenFloor(t.scene());
  NavAgent& a = addAgent(t.scene(), {1, 0, 1});
  t.step();
  LogCapture log;
  a.transform().setPosition({NAN, 0, 0});
  t.step();
  EXPECT_TRUE(isFinite(a.transform().position()));
  EXPECT_NEAR(a.transform().position().x, 1.0f, 1e-4f);
  EXPECT_TRUE(log.containsSubstring("nav: NavAgent on '/Clown': its position is not finite"));
}

TEST(NavAgent, BadFieldValuesAreReplacedOnceWithALine) {
  TestRuntime t;
  buildOpenFloor(t.scene());
  NavAgent& a = addAgent(t.scene(), {0, 0, 0});
  a.speed = -2;
  a.radius = 0;
  LogCapture log;
  t.step(3);
  EXPECT_EQ(a.speed, 0);
  EXPECT_EQ(a.radius, 0.01f);
  EXPECT_EQ(log.count("nav: NavAgent on '/Clown': speed -2 is not >= 0; using 0"), 1u);
  EXPECT_EQ(log.count("nav: NavAgent on '/Clown': radius 0 is not within 0.01..2; using 0.01"), 1u);
}

TEST(NavDebugDraw, MeshAndPathsGoToTheirCategories) {
  TestRuntime t;
  buildOpenFloor(t.scene());
  NavAgent& a = addAgent(t.scene(), {-6, 0, 0});
  ASSERT_TRUE(a.setDestination({6, 0, 3}));
  t.step();
  DebugDraw& dd = t.rt.services().require<DebugDraw>();
  auto linesWith = [&](DebugCategory c) {
    dd.setAll(false);
    dd.setEnabled(c, true);
    dd.clear();
    t.scene().system<NavWorld>().preRender();
    const size_t n = dd.lines().size();
    dd.clear();
    dd.setAll(false);
    return n;
  };
  const size_t edges = t.scene().system<NavWorld>().mesh()->edges().size();
  EXPECT_EQ(linesWith(DebugCategory::Navmesh), edges);
  // The path (one straight segment) and the destination's sphere.
  const size_t path = linesWith(DebugCategory::Paths);
  EXPECT_GT(path, a.corners().size() - 1);
  EXPECT_EQ(linesWith(DebugCategory::Colliders), 0u);
}
