// Ten minutes of patrol in the Ward, every pair in turn (the player stands in
// each zone, unseen and unheard): the clown walks its pairs end to end,
// through the doorways and up the stairs between them, and never gets stuck.
// GRINHOUSE_SOAK_SECONDS sets the length (600 by default).
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "tests/game/clown/clown_world.hpp"

using namespace engine;
using clowntest::ClownWorld;
using game::aiBehaviour;

namespace {

double soakSeconds() {
  const char* s = std::getenv("GRINHOUSE_SOAK_SECONDS");
  return s ? std::atof(s) : 600.0;
}

TEST(Soak, EveryPatrolPairForTenMinutesWithoutGettingStuck) {
  struct Zone {
    Vec3 player;
    int pair;  // indexMin
  };
  // The player's place picks the pair (check points, the upper-floor rule).
  const Zone zones[] = {
      {{-16, 0, 1.3f}, 0}, {{10.5f, 0, -4}, 4}, {{29.5f, 0, 0}, 6}, {{-16, 4, 1.3f}, 2}};
  ClownWorld w(4);
  w.deafAndBlind();
  w.clown->state = aiBehaviour::Patrol;
  const double each = soakSeconds() / 4;
  for (const Zone& z : zones) {
    w.putPlayer(z.player);
    std::set<int> reached;
    int last = w.clown->index();
    const int frames = static_cast<int>(each / ClownWorld::kDelta);
    for (int i = 0; i < frames; ++i) {
      w.step();
      if (w.clown->index() != last) reached.insert(last = w.clown->index());
    }
    EXPECT_EQ(w.clown->indexMin(), z.pair);
    // Both ends of the pair were walked to (and so reached in turn).
    EXPECT_TRUE(reached.count(z.pair) && reached.count(z.pair + 1))
        << "pair (" << z.pair << ", " << z.pair + 1 << ") not walked end to end";
    EXPECT_EQ(w.clown->state, aiBehaviour::Patrol);
  }
  EXPECT_EQ(w.clown->stuckEvents(), 0);
}

}  // namespace
