// A second chance sends the clown away from the player: to the far end of
// its patrol pair, patrolling again 2 s later — or, at the objective whose
// rules say so, to one waypoint where it stays.
#include <gtest/gtest.h>

#include "engine/nav/nav_agent.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "tests/game/support/game_world.hpp"

using namespace engine;
using gametest::GameWorld;

namespace {

struct SecondChanceCase {
  int stored;
  const char* waypoint;  // where the clown is put
  bool patrolsAgain;     // its agent back on and Patrol 2 s later
};

}  // namespace

class SecondChance : public testing::TestWithParam<SecondChanceCase> {};

TEST_P(SecondChance, PutsTheClownWhereItsObjectiveSays) {
  const SecondChanceCase& k = GetParam();
  GameWorld w;
  w.useSlice();
  w.storeValue("LevelNo", k.stored);
  ASSERT_TRUE(w.load(1));
  w.step();
  auto* clown = w.find<game::aiBehaviour>();
  ASSERT_NE(clown, nullptr);
  clown->state = game::aiBehaviour::Yelling;

  clown->onSecondChance();
  const Vec3 at = clown->transform().position();
  const Vec3 want = w.object(k.waypoint)->transform().position();
  EXPECT_NEAR(at.x, want.x, 1e-3);
  EXPECT_NEAR(at.z, want.z, 1e-3);
  EXPECT_EQ(clown->state, game::aiBehaviour::standingIdle);
  EXPECT_EQ(clown->Nav->enabled(), k.patrolsAgain);

  w.stepSeconds(2.1);
  EXPECT_EQ(clown->state == game::aiBehaviour::Patrol, k.patrolsAgain);
}

// The slice's clown starts objective n at (n, 0, 12): of the first pair,
// waypoint 0 (-20, 0, 15) is the farther.
INSTANTIATE_TEST_SUITE_P(Objectives, SecondChance,
                         testing::Values(SecondChanceCase{1, "/Level/Waypoints/0", true},
                                         SecondChanceCase{3, "/Level/Waypoints/7", false},
                                         SecondChanceCase{9, "/Level/Waypoints/0", true}),
                         [](const auto& info) {
                           return "objective" + std::to_string(info.param.stored);
                         });
