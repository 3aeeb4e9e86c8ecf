// The patrol in the Ward: the pair follows the player's zone, the choice goes
// on through chases and searches, objective number 2 keeps the first pair,
// the threat meter, the footsteps and the doors the clown opens.
#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/ui/image.hpp"
#include "tests/game/clown/clown_world.hpp"

using namespace engine;
using clowntest::ClownWorld;
using game::aiBehaviour;

namespace {

struct ZoneCase {
  const char* name;
  Vec3 player;
  int indexMin, indexMax;
};

// Check points: 0 west ward (-16, 0, 1.3), 1 cafeteria (10.5, 0, -4),
// 2 parking (29.5, 0, 0); above y = 3 always the upper pair.
TEST(Patrol, ThePairFollowsThePlayersZone) {
  const ZoneCase cases[] = {
      {"west ward", {-16, 0, 1.3f}, 0, 1},
      {"hall, nearer the ward", {-4, 0, -3}, 0, 1},
      {"cafeteria", {10, 0, -4}, 4, 5},
      {"drive by the gates (cafeteria nearest)", {2, 0, -24}, 4, 5},
      {"parking lot", {29, 0, 0}, 6, 7},
      {"upper corridor over the ward", {-16, 4, 1.3f}, 2, 3},
      {"back on the ground by the lab", {12, 0, 6}, 4, 5},
  };
  ClownWorld w;
  w.deafAndBlind();
  w.clown->state = aiBehaviour::Patrol;
  for (const ZoneCase& k : cases) {
    w.putPlayer(k.player);
    w.stepSeconds(5.1);
    EXPECT_EQ(w.clown->indexMin(), k.indexMin) << k.name;
    EXPECT_EQ(w.clown->indexMax(), k.indexMax) << k.name;
  }
}

// The choice pauses while the clown is out of patrol and picks up after it.
TEST(Patrol, ThePairChoiceGoesOnAfterAChase) {
  ClownWorld w;
  w.deafAndBlind();
  w.clown->state = aiBehaviour::standingIdle;
  w.putPlayer({10, 0, -4});
  w.stepSeconds(6);  // a check found the clown out of patrol
  EXPECT_EQ(w.clown->indexMin(), 0);
  w.clown->state = aiBehaviour::Patrol;
  w.stepSeconds(5.1);
  EXPECT_EQ(w.clown->indexMin(), 4);
  EXPECT_EQ(w.clown->indexMax(), 5);
}

TEST(Patrol, ObjectiveNumberTwoKeepsTheFirstPair) {
  ClownWorld w(2);
  w.deafAndBlind();
  w.clown->state = aiBehaviour::Patrol;
  w.putPlayer({29, 0, 0});
  w.stepSeconds(11);
  EXPECT_EQ(w.clown->indexMin(), 0);
  EXPECT_EQ(w.clown->indexMax(), 1);
}

// The meter: 10 / d, half of it while calm, the upper half while hunting.
TEST(Patrol, TheThreatMeterFollowsDistanceAndState) {
  ClownWorld w;
  w.deafAndBlind();
  auto* meter = w.clown->threatLevel.get();
  ASSERT_NE(meter, nullptr);
  w.putClown({-15, 0, -20}, 90);
  w.putPlayer({5, 0, -20});  // 20 m
  w.step();
  EXPECT_NEAR(meter->fillAmount, 0.25f, 0.02f);
  w.putPlayer({-10, 0, -20});  // 5 m: 10 / 5 clamps to 1
  EXPECT_NEAR(meter->fillAmount, 0.5f, 1e-4f);
  w.putPlayer({5, 0, -20});
  w.clown->state = aiBehaviour::searching;
  w.clown->searchPosition = w.clown->transform().position();
  w.step();
  EXPECT_NEAR(meter->fillAmount, 0.75f, 0.02f);
  w.clown->state = aiBehaviour::stunned;
  w.putPlayer({-10, 0, -20});
  EXPECT_NEAR(meter->fillAmount, 0.75f, 0.02f);  // left as it was
}

// Walking steps once a second with the walking clip, running ones faster with
// the running clip; none while standing.
TEST(Patrol, FootstepsFollowTheClownsPace) {
  ClownWorld w;
  w.deafAndBlind();
  auto* steps = w.clown->footSteps.get();
  ASSERT_NE(steps, nullptr);
  w.putClown({-22, 0, 1.3f}, 90);
  w.step(3);
  EXPECT_FALSE(w.clown->playing);
  EXPECT_FALSE(w.clown->isInvoking("playStepSfx"));
  w.clown->state = aiBehaviour::Patrol;
  ASSERT_TRUE(w.stepFor(3, [&] { return w.clown->playing; }));
  EXPECT_EQ(steps->clip(), w.clown->steps[0]);
  EXPECT_TRUE(w.clown->isInvoking("playStepSfx"));
  // A run: the chase speed (3 m/s) toward a spot down the corridor.
  w.clown->state = aiBehaviour::searching;
  w.clown->searchPosition = {-10, 0, 1.3f};
  w.agent->setDestination(w.clown->searchPosition);
  ASSERT_TRUE(w.stepFor(4, [&] { return steps->clip() == w.clown->steps[2]; }));
  w.clown->state = aiBehaviour::standingIdle;
  ASSERT_TRUE(w.stepFor(3, [&] { return !w.clown->playing; }));
  EXPECT_FALSE(w.clown->isInvoking("playStepSfx"));
}

// A clown door opens when the clown walks into its volume, and stays open.
TEST(Patrol, TheClownOpensTheDoorsItWalksThrough) {
  ClownWorld w;
  w.deafAndBlind();
  auto* door = w.object("/ClownDoor_Lab")->getComponent<anim::Animator>();
  ASSERT_NE(door, nullptr);
  EXPECT_FALSE(door->getBool("open"));
  w.putClown({6, 0, 5}, 0);
  w.clown->state = aiBehaviour::searching;
  w.clown->searchPosition = {12, 0, 7};
  w.agent->setDestination(w.clown->searchPosition);
  ASSERT_TRUE(w.stepFor(10, [&] { return door->getBool("open"); }));
  ASSERT_TRUE(w.stepFor(10, [&] {
    return glm::distance(w.clown->transform().position(), Vec3(12, 0, 7)) < 1.5f;
  })) << "the clown did not get through";
  w.stepSeconds(3);
  EXPECT_TRUE(door->getBool("open"));
}

}  // namespace
