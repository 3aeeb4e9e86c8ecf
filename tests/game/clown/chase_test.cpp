// The alarm, the chase and the catch in the Ward: seen, the cinematic, the
// chase, the yell and the player's capture to the failure screen; hiding and
// the escape reward; running out of sight; the return to patrol.
#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "game/level/gameplay.hpp"
#include "tests/game/clown/clown_world.hpp"

using namespace engine;
using clowntest::ClownWorld;
using clowntest::kYard;
using game::aiBehaviour;

namespace {

constexpr const char* kPlayerCamera = "/Player/Camera";
constexpr const char* kCinematicCamera = "/Clown/CinematicCamera";
constexpr const char* kPanel = "/HUD/GameplayPanel";

// The player stands 7 m ahead of the clown in the open and is seen at the
// first check.
struct Seen : ClownWorld {
  Seen() {
    putClown(kYard, 90);
    putPlayer(kYard + Vec3(7, 0, 0), -90);
    EXPECT_TRUE(nextCheck());
    EXPECT_TRUE(clown->lastPerception().seen);
    seenAt = rt.clock().time();
  }
  double since() { return rt.clock().time() - seenAt; }
  double seenAt = 0;
};

TEST(Chase, SeenThenCinematicThenChaseThenCatchThenFailure) {
  Seen w;
  // The cinematic: the clown's camera, no controls, the clown standing.
  EXPECT_EQ(w.clown->state, aiBehaviour::standingIdle);
  EXPECT_EQ(w.clown->previousState, aiBehaviour::Patrol);
  EXPECT_TRUE(w.active(kCinematicCamera));
  EXPECT_FALSE(w.active(kPlayerCamera));
  EXPECT_FALSE(w.active(kPanel));
  // 4 s later the chase; 1 s more and the player's view is back.
  ASSERT_TRUE(w.stepFor(4.1, [&] { return w.clown->state == aiBehaviour::Alert; }));
  EXPECT_NEAR(w.since(), 4.0, 0.05);
  EXPECT_TRUE(w.active(kCinematicCamera));
  ASSERT_TRUE(w.stepFor(1.1, [&] { return w.active(kPlayerCamera); }));
  EXPECT_NEAR(w.since(), 5.0, 0.05);
  EXPECT_FALSE(w.active(kCinematicCamera));
  EXPECT_TRUE(w.active(kPanel));
  EXPECT_EQ(w.clown->music->clip(), w.clown->clip2);  // the chase music
  // The run to the player and the catch.
  ASSERT_TRUE(w.stepFor(6, [&] { return w.clown->state == aiBehaviour::Yelling; }));
  w.step(2);  // the yell, then the player's capture step
  EXPECT_TRUE(w.player->failed);
  EXPECT_TRUE(w.active("/Clown/YellLight"));
  EXPECT_FALSE(w.agent->enabled());
  EXPECT_TRUE(w.clown->animator->getBool("yell"));
  EXPECT_TRUE(w.player->done);  // the player's capture step ran
  EXPECT_FALSE(w.active(kPanel));
  // The catch animation lands its punch; the failure screen comes 4 s after the catch.
  const double caught = w.rt.clock().time();
  ASSERT_TRUE(w.stepFor(2.5, [&] { return w.clown->footSteps->oneShotCount() > 0; })) << "no punch";
  ASSERT_TRUE(w.stepFor(4, [&] { return w.active("/HUD/FailedScreen"); }));
  EXPECT_NEAR(w.rt.clock().time() - caught, 4.0, 0.1);
}

// Seen again and again while the cinematic runs: one cinematic, over 5 s
// after the first sighting, and the chase is not set back by late ones.
TEST(Chase, OneAlarmCinematicAtATime) {
  Seen w;
  w.stepSeconds(3.5);  // checks every 0.5 s kept seeing the player
  EXPECT_TRUE(w.clown->lastPerception().seen);
  EXPECT_GT(w.clown->lastPerception().time, w.seenAt + 3);
  ASSERT_TRUE(w.stepFor(2, [&] { return !w.clown->cinematicRunning(); }));
  EXPECT_NEAR(w.since(), 5.0, 0.05);
  EXPECT_TRUE(w.active(kPlayerCamera));
}

// Hides while chased: the clown walks on to where it last had the player,
// gives up there with 50 diamonds, once, and patrols again 5 s later.
TEST(Chase, HidingMakesItGiveUpWithFiftyDiamondsOnce) {
  ClownWorld w;
  w.storeValue("diamonds", 30);
  w.clown->audioRange = 0;
  w.putClown({-23, 0, 1.3f}, 90);
  w.putPlayer({-17.8f, 0, 1.0f}, 0);
  ASSERT_TRUE(w.nextCheck());
  ASSERT_TRUE(w.clown->lastPerception().seen) << w.clown->lastPerception().blockedBy;
  ASSERT_TRUE(w.stepFor(4.1, [&] { return w.clown->state == aiBehaviour::Alert; }));
  w.step(5);                    // the chase has the player's place
  w.hideIn("Cupboard_WardS2");  // hiding places stand at the top once started
  ASSERT_TRUE(w.stepFor(8, [&] { return w.clown->state == aiBehaviour::standingIdle; }));
  EXPECT_EQ(w.stored("diamonds"), 80);
  EXPECT_TRUE(w.clown->backToPatrol);
  ASSERT_TRUE(w.stepFor(5.1, [&] { return w.clown->state == aiBehaviour::Patrol; }));
  EXPECT_FALSE(w.clown->backToPatrol);
  w.stepSeconds(15);  // still hidden: nothing more
  EXPECT_EQ(w.stored("diamonds"), 80);
  EXPECT_FALSE(w.player->failed);
}

// Out of sight range before the clown gets there: no reward, patrol 2 s later.
TEST(Chase, RunningOutOfRangeEndsTheChaseWithoutReward) {
  ClownWorld w;
  w.deafAndBlind();
  w.clown->visualRange = 18;
  w.putClown(kYard, 90);
  w.putPlayer(kYard + Vec3(10, 0, 0));
  w.clown->state = aiBehaviour::Alert;
  w.step(10);
  w.putPlayer({29, 0, -6});  // some 45 m away
  ASSERT_TRUE(w.stepFor(1, [&] { return w.clown->state == aiBehaviour::standingIdle; }));
  const double gaveUp = w.rt.clock().time();
  ASSERT_TRUE(w.stepFor(2.1, [&] { return w.clown->state == aiBehaviour::Patrol; }));
  EXPECT_NEAR(w.rt.clock().time() - gaveUp, 2.0, 0.05);
  EXPECT_EQ(w.stored("diamonds"), 0);
  EXPECT_FALSE(w.clown->backToPatrol);
}

// A return to patrol still pending when the clown hears the player again
// does not end the new chase.
TEST(Chase, AnOldReturnToPatrolDoesNotEndANewChase) {
  ClownWorld w;
  w.clown->visualRange = 18;
  w.clown->audioRange = 0;
  w.putClown(kYard, 90);
  w.putPlayer({29, 0, -6});
  w.clown->state = aiBehaviour::Alert;
  ASSERT_TRUE(w.stepFor(1, [&] { return w.clown->state == aiBehaviour::standingIdle; }));
  EXPECT_TRUE(w.clown->isInvoking("startPatrol"));
  // Behind it, walking: heard within the 2 s.
  w.clown->audioRange = 7;
  w.putPlayer(w.clown->transform().position() - w.clown->transform().forward() * 4.0f, 0);
  w.holdStick({1, 0});
  ASSERT_TRUE(w.stepFor(1, [&] { return w.clown->state == aiBehaviour::Alert; }));
  w.releaseStick();
  EXPECT_FALSE(w.clown->isInvoking("startPatrol"));
  w.stepSeconds(2.5);
  EXPECT_NE(w.clown->state, aiBehaviour::Patrol);
}

// A player in the end sequence is never marked failed by a yelling clown.
TEST(Chase, AYellDoesNotCatchAPlayerInTheEndSequence) {
  ClownWorld w;
  w.deafAndBlind();
  w.putClown(kYard, 90);
  w.putPlayer(kYard + Vec3(1, 0, 0));
  w.player->playingCinematic = true;
  w.player->started = true;  // past its own end step
  w.clown->state = aiBehaviour::Yelling;
  w.step(5);
  EXPECT_FALSE(w.player->failed);
}

// The second chance: the yell stops, the clown goes to the far waypoint of
// its pair and patrols again 2 s later; the player plays on.
TEST(Chase, ASecondChanceSendsTheClownAway) {
  Seen w;
  ASSERT_TRUE(w.stepFor(12, [&] { return w.clown->state == aiBehaviour::Yelling; }));
  ASSERT_TRUE(w.stepFor(5, [&] { return w.active("/HUD/FailedScreen"); }));
  w.find<game::gameplay>()->secondChance();
  w.step();
  EXPECT_FALSE(w.player->failed);
  EXPECT_EQ(w.clown->state, aiBehaviour::standingIdle);
  EXPECT_FALSE(w.active("/Clown/YellLight"));
  EXPECT_TRUE(w.agent->enabled());
  // Pair (0, 1): from the yard the far one is waypoint 0 (the ward's west end).
  EXPECT_LT(glm::distance(w.clown->transform().position(), Vec3(-22.3f, 0, 1.3f)), 0.5f);
  ASSERT_TRUE(w.stepFor(2.1, [&] { return w.clown->state == aiBehaviour::Patrol; }));
}

}  // namespace

namespace {

// A give-up while the patrol was headed for the far end of its pair: back on
// patrol it walks both ends again (the toggle measures from the pair's first
// waypoint, where the give-up sent it).
TEST(Chase, AfterAGiveUpThePatrolWalksBothEndsAgain) {
  ClownWorld w(2);
  w.deafAndBlind();
  w.putClown({-21.5f, 0, 1.3f}, 90);
  w.clown->state = aiBehaviour::Patrol;
  ASSERT_TRUE(w.stepFor(3, [&] { return w.clown->index() == 1; }));  // on to waypoint 1
  w.putPlayer({29, 0, -6});
  w.clown->visualRange = 18;
  w.clown->state = aiBehaviour::Alert;  // out of range at once: a give-up
  ASSERT_TRUE(w.stepFor(1, [&] { return w.clown->state == aiBehaviour::standingIdle; }));
  w.clown->visualRange = 0;
  ASSERT_TRUE(w.stepFor(2.1, [&] { return w.clown->state == aiBehaviour::Patrol; }));
  ASSERT_TRUE(w.stepFor(20, [&] { return w.clown->index() == 1; })) << "stood at waypoint 0";
  ASSERT_TRUE(w.stepFor(20, [&] { return w.clown->index() == 0; }));
}

}  // namespace
