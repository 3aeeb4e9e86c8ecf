// The first-run set-up of the progress record on a store that already holds
// values (a tester's `grinhouse store set gems 500` before the first launch).
#include <gtest/gtest.h>

#include "tests/game/support/game_world.hpp"

using gametest::GameWorld;

TEST(FirstRun, KeepsValuesAlreadyStoredAndFillsTheRest) {
  GameWorld w;
  w.storeValue("gems", 500);
  w.storeValue("LevelNo", 3);
  ASSERT_TRUE(w.load(0));
  w.step();
  EXPECT_EQ(w.stored("init"), 1);
  EXPECT_EQ(w.stored("gems"), 500);
  EXPECT_EQ(w.stored("LevelNo"), 3);
  EXPECT_EQ(w.stored("diamonds"), 0);
  EXPECT_EQ(w.stored("NewLighterBtn"), 1) << "the first-run lighter is still given";
}
