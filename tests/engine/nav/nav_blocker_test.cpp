// NavMeshBlocker: a box that shuts the way while it is enabled (a locked
// door, a chained gate) and opens it, without a bake, once it is not.
#include <gtest/gtest.h>

#include "tests/engine/nav/nav_fixtures.hpp"
#include "tests/support/test_world.hpp"

using namespace navtest;
using testsupport::TestRuntime;

namespace {

// A floor 20 x 20 split at x = 0 by a wall with a doorway at z -0.6..0.6 and,
// when `second`, another at z 6..7.2. The door in the first doorway carries
// the blocker: a box a little wider than the doorway and 0.6 m deep.
struct TwoRooms {
  explicit TwoRooms(bool second) {
    Scene& s = t.scene();
    addSettings(s);
    addFloor(s, "Floor", 0, 0, 20, 20);
    if (second) {
      addSource(s, "WallNorth", {0, 1.5f, 8.6f}, {0.2f, 3, 2.8f}, NavArea::NotWalkable);
      addSource(s, "WallMiddle", {0, 1.5f, 3.3f}, {0.2f, 3, 5.4f}, NavArea::NotWalkable);
    } else {
      addSource(s, "WallNorth", {0, 1.5f, 5.3f}, {0.2f, 3, 9.4f}, NavArea::NotWalkable);
    }
    addSource(s, "WallSouth", {0, 1.5f, -5.3f}, {0.2f, 3, 9.4f}, NavArea::NotWalkable);
    door = &addBox(s, "Door", {0, 1, 0}, {0.1f, 2, 1.2f});
    blocker = &door->addComponent<NavMeshBlocker>();
    blocker->size = {0.6f, 2.2f, 1.6f};
    bake = bakeNow(s);
  }
  NavWorld& nav() { return t.scene().system<NavWorld>(); }
  NavPath across() { return nav().calculatePath({-5, 0, 0}, {5, 0, 0}); }
  // An agent on the west side, sent to the east.
  SceneObject& sendAcross() {
    SceneObject& o = t.scene().createObject("Clown");
    o.transform().setPosition({-5, 0, 0});
    NavAgent& a = o.addComponent<NavAgent>();
    a.radius = 0.4f;
    a.speed = 3;
    EXPECT_TRUE(a.setDestination({5, 0, 0}));
    return o;
  }

  TestRuntime t;
  SceneObject* door = nullptr;
  NavMeshBlocker* blocker = nullptr;
  NavBakeResult bake;
};

}  // namespace

TEST(NavBlocker, AShutDoorwaySendsPathsRoundByTheOtherAndOpensWithoutABake) {
  TwoRooms r(true);
  ASSERT_TRUE(r.bake.ok()) << r.bake.message;
  ASSERT_TRUE(r.blocker->blocking());
  EXPECT_FALSE(r.blocker->polygons().empty());
  // Shut: round by the north doorway, z 6..7.2 (about 2 * sqrt(5^2 + 6.6^2) = 16.6 m).
  NavPath shut = r.across();
  ASSERT_EQ(shut.status, PathStatus::Complete);
  EXPECT_GT(shut.length, 15.0f);
  const uint64_t before = r.nav().mesh()->data().inputHash;
  r.blocker->setEnabled(false);
  NavPath open = r.across();
  ASSERT_EQ(open.status, PathStatus::Complete);
  EXPECT_NEAR(open.length, 10.0f, 0.05f);  // straight through the doorway
  EXPECT_EQ(r.nav().mesh()->data().inputHash, before) << "opening must not bake";
  r.blocker->setEnabled(true);
  EXPECT_GT(r.across().length, 15.0f) << "enabled again, it shuts the way again";
}

TEST(NavBlocker, TheOnlyWayShutGivesAPartialPathUntilTheBlockerGoes) {
  TwoRooms r(false);
  ASSERT_TRUE(r.bake.ok()) << r.bake.message;
  NavPath shut = r.across();
  EXPECT_EQ(shut.status, PathStatus::Partial);
  EXPECT_LT(shut.corners.back().x, -0.1f) << "the partial path stops on the near side";
  // Broken like a pane: the object goes at the end of the frame, and the way opens.
  r.t.rt.world().destroy(*r.door);
  r.t.step();
  EXPECT_TRUE(r.nav().blockers().empty());
  EXPECT_EQ(r.across().status, PathStatus::Complete);
}

TEST(NavBlocker, AnAgentWaitsAtTheShutDoorAndWalksThroughOnceItOpens) {
  TwoRooms r(false);
  ASSERT_TRUE(r.bake.ok()) << r.bake.message;
  SceneObject& o = r.sendAcross();
  r.t.stepSeconds(6);
  EXPECT_LT(o.transform().position().x, -0.1f) << "it must not walk through the shut door";
  r.blocker->setEnabled(false);
  ASSERT_TRUE(o.getComponent<NavAgent>()->setDestination({5, 0, 0}));
  r.t.stepSeconds(6);
  EXPECT_NEAR(o.transform().position().x, 5.0f, 0.1f);
}

TEST(NavBlocker, ADoorSwungOpenAndShutAgainKeepsTheBoxItWasBakedWith) {
  TwoRooms r(false);
  ASSERT_TRUE(r.bake.ok());
  const std::vector<uint32_t> polygons = r.blocker->polygons();
  r.blocker->setEnabled(false);
  r.door->transform().setRotation(quatFromEuler({0, -100, 0}));
  r.blocker->setEnabled(true);
  EXPECT_EQ(r.blocker->polygons(), polygons);
  EXPECT_EQ(r.across().status, PathStatus::Partial);
}

TEST(NavBlocker, ABoxOffTheFloorBlocksNothingAndTheCacheKeyKnowsBlockers) {
  TestRuntime t;
  addSettings(t.scene());
  addFloor(t.scene(), "Floor", 0, 0, 20, 20);
  const uint64_t without = collectNavInput(t.scene()).hash();
  SceneObject& high = t.scene().createObject("Lamp");
  high.transform().setPosition({0, 6, 0});
  high.addComponent<NavMeshBlocker>();
  EXPECT_NE(collectNavInput(t.scene()).hash(), without);
  ASSERT_TRUE(bakeNow(t.scene()).ok());
  auto* b = high.getComponent<NavMeshBlocker>();
  EXPECT_FALSE(b->blocking());
  EXPECT_EQ(t.scene().system<NavWorld>().calculatePath({-5, 0, 0}, {5, 0, 0}).status,
            PathStatus::Complete);
}

// A door the clown opens (or has the key to): shut to the queries of the
// player's guides and the bot, walked by agents.
TEST(NavBlocker, AgentsWalkAWayShutOnlyToQueries) {
  TwoRooms r(false);
  ASSERT_TRUE(r.bake.ok());
  r.blocker->setEnabled(false);
  r.blocker->agentsPass = true;
  r.blocker->setEnabled(true);
  EXPECT_EQ(r.across().status, PathStatus::Partial) << "the query goes round (there is no round)";
  SceneObject& o = r.sendAcross();
  r.t.stepSeconds(6);
  EXPECT_NEAR(o.transform().position().x, 5.0f, 0.1f);
}
