// Noise props and the search in the Ward: the prop the player bumps falls,
// sounds, warns in red and sends the clown there after its cinematic; the
// clown searches, gives up with 50 diamonds and patrols again. Bottles go off
// only for a sprint; a chase ignores a search; a search with no controls in
// the scene still happens; a sighting takes the search cinematic over.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/ui/text.hpp"
#include "game/clown/noise_object.hpp"
#include "game/level/gameplay.hpp"
#include "tests/game/clown/clown_world.hpp"

using namespace engine;
using clowntest::ClownWorld;
using clowntest::kYard;
using game::aiBehaviour;

namespace {

constexpr const char* kBucket = "/NoiseProps/Bucket_WardCorridor";    // (-11.4, 0, 2.33), any touch
constexpr const char* kBottles = "/NoiseProps/Bottles_WardCorridor";  // (-16.6, 0, 0.24), a sprint

// The player walks north at the bucket by the corridor's north wall.
TEST(Search, ABumpedPropSendsTheClownToSearchThere) {
  ClownWorld w;
  w.deafAndBlind();
  w.putClown({-22, 0, 1.3f}, 90);
  Ref<SceneObject> bucket(w.object(kBucket));
  auto* noise = bucket->getComponent<game::noiseObject>();
  ASSERT_NE(noise, nullptr);
  w.putPlayer({-11.4f, 0, 1.2f}, 0);
  w.holdStick({0, 1});
  ASSERT_TRUE(w.stepFor(2, [&] { return noise->spent(); }));
  const Vec3 at = bucket->transform().position();
  w.releaseStick();
  // The prop: falls, sounds; the red line.
  EXPECT_FALSE(bucket->getComponent<physics::RigidBody>()->isKinematic());
  EXPECT_TRUE(bucket->getComponent<audio::AudioSource>()->isPlaying());
  auto* hint = w.find<game::gameplay>()->hintText.get();
  EXPECT_EQ(hint->text, "Clown has been alerted find some place to hide");
  EXPECT_TRUE(hint->object().activeSelf());
  EXPECT_GT(hint->color.r, 0.8f);
  EXPECT_LT(hint->color.g, 0.4f);
  // The clown's cinematic, then the search.
  EXPECT_EQ(w.clown->state, aiBehaviour::standingIdle);
  EXPECT_TRUE(w.active("/Clown/CinematicCamera"));
  ASSERT_TRUE(w.stepFor(4.1, [&] { return w.clown->state == aiBehaviour::searching; }));
  EXPECT_LT(glm::distance(w.clown->searchPosition, at), 1e-3f);
  EXPECT_FALSE(bucket);  // gone 2 s after the noise
  // There, it gives up: 50 diamonds, patrol 3 s later.
  LogCapture logs;
  ASSERT_TRUE(w.stepFor(12, [&] { return w.clown->state == aiBehaviour::standingIdle; }));
  EXPECT_LT(glm::distance(w.clown->transform().position(), at), 1.5f);
  EXPECT_TRUE(logs.contains("back to patrol"));
  EXPECT_EQ(w.stored("diamonds"), 50);
  ASSERT_TRUE(w.stepFor(3.1, [&] { return w.clown->state == aiBehaviour::Patrol; }));
  EXPECT_EQ(w.stored("diamonds"), 50);
}

// Walking into bottles leaves them standing; a sprint sets them off.
TEST(Search, BottlesGoOffOnlyForASprint) {
  ClownWorld w;
  w.deafAndBlind();
  w.putClown({-22, 0, 1.3f}, 90);
  auto* noise = w.object(kBottles)->getComponent<game::noiseObject>();
  w.putPlayer({-16.6f, 0, 1.3f}, 180);
  w.holdStick({0, 1});
  w.stepSeconds(1.5);
  w.releaseStick();
  EXPECT_FALSE(noise->spent());
  EXPECT_EQ(w.clown->state, aiBehaviour::standingIdle);
  EXPECT_FALSE(w.clown->cinematicRunning());
  w.putPlayer({-16.6f, 0, 1.6f}, 180);
  w.player->toggleSprint();
  w.holdStick({0, 1});
  ASSERT_TRUE(w.stepFor(2, [&] { return noise->spent(); }));
  EXPECT_TRUE(w.clown->cinematicRunning());
}

TEST(Search, AChaseIgnoresASearch) {
  ClownWorld w;
  w.deafAndBlind();
  w.putClown(kYard, 90);
  w.putPlayer(kYard + Vec3(10, 0, 0));
  w.clown->visualRange = 18;
  w.clown->state = aiBehaviour::Alert;
  w.step();
  w.clown->startSearch({-11.4f, 0, 2.3f});
  w.step();
  EXPECT_EQ(w.clown->state, aiBehaviour::Alert);
  EXPECT_FALSE(w.clown->cinematicRunning());
  EXPECT_TRUE(w.active("/Player/Camera"));
}

// Without the look field and the joystick the search still happens; it says
// so once.
TEST(Search, WithoutControlsInTheSceneItStillSearches) {
  ClownWorld w;
  w.deafAndBlind();
  w.putClown({-22, 0, 1.3f}, 90);
  w.object("/HUD/GameplayPanel/LookArea")->setActive(false);
  w.object("/HUD/GameplayPanel/Joystick")->setActive(false);
  LogCapture logs;
  w.clown->startSearch({-14, 0, 1.3f});
  ASSERT_TRUE(w.stepFor(4.1, [&] { return w.clown->state == aiBehaviour::searching; }));
  ASSERT_TRUE(w.stepFor(10, [&] { return w.clown->state == aiBehaviour::standingIdle; }));
  w.clown->startSearch({-18, 0, 1.3f});
  w.step();
  size_t told = 0;
  for (const auto& l : logs.lines()) told += l.text.find("a search without") != std::string::npos;
  EXPECT_EQ(told, 1u);
}

// Seen during the search cinematic: the alarm takes over, the clown chases.
TEST(Search, ASightingTakesTheSearchCinematicOver) {
  ClownWorld w;
  w.clown->audioRange = 0;
  w.putClown(kYard, 90);
  w.putPlayer(kYard + Vec3(0, 0, -6), 0);  // to its right, out of the cone
  w.clown->startSearch(kYard + Vec3(-5, 0, 0));
  w.stepSeconds(1);
  w.putPlayer(kYard + Vec3(7, 0, 0), -90);  // now ahead
  ASSERT_TRUE(w.stepFor(1, [&] { return w.clown->lastPerception().seen; }));
  ASSERT_TRUE(w.stepFor(4.1, [&] { return w.clown->state == aiBehaviour::Alert; }));
  w.stepSeconds(2);
  EXPECT_NE(w.clown->state, aiBehaviour::searching);
  EXPECT_FALSE(w.clown->cinematicRunning());
  EXPECT_TRUE(w.active("/Player/Camera"));
}

}  // namespace

namespace {

// A noise up on the serving counter: the clown searches from the floor beside
// it and gives up there (its destination is the mesh's nearest point).
TEST(Search, ANoiseOnACounterIsSearchedFromBesideIt) {
  ClownWorld w;
  w.deafAndBlind();
  w.putClown({10, 0, -4}, 90);
  const Vec3 trays = w.object("/Ward/NoiseProps/Trays_0")->transform().position();
  ASSERT_GT(trays.y, 0.5f);
  w.clown->startSearch(trays);
  ASSERT_TRUE(w.stepFor(4.1, [&] { return w.clown->state == aiBehaviour::searching; }));
  ASSERT_TRUE(w.stepFor(15, [&] { return w.clown->state == aiBehaviour::standingIdle; }));
  const Vec3 at = w.clown->transform().position();
  EXPECT_LT(glm::length(Vec2(at.x - trays.x, at.z - trays.z)), 1.8f);
  EXPECT_EQ(w.stored("diamonds"), 50);
}

}  // namespace
