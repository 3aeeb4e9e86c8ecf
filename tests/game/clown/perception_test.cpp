// Sight and hearing in the Ward: the cone and the range in the open, walls in
// the way, footsteps near and far, crouched and standing still.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/animator.hpp"
#include "tests/game/clown/clown_world.hpp"

using namespace engine;
using clowntest::ClownWorld;
using clowntest::kYard;
using game::aiBehaviour;

namespace {

// A case's name as a test name: words joined by underscores.
const auto caseName = [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (ch == ' ') ch = '_';
  return n;
};

// The player `distance` metres from the clown, `angle` degrees off its
// forward (the clown faces east, +x; positive angles to its left, +z).
Vec3 around(float distance, float angle) {
  const float a = angle * kDegToRad;
  return kYard + Vec3(std::cos(a) * distance, 0, std::sin(a) * distance);
}

struct SightCase {
  const char* name;
  float distance, angle;
  bool seen;
};

class Sight : public testing::TestWithParam<SightCase> {};

// visualRange 18 m, the cone 60 degrees either side; the player stands still
// (not heard) in the open, so only sight can tell.
TEST_P(Sight, InTheOpenTheConeAndTheRangeDecide) {
  const SightCase& k = GetParam();
  ClownWorld w;
  w.clown->audioRange = 0;
  w.putClown(kYard, 90);
  w.putPlayer(around(k.distance, k.angle), -90);
  ASSERT_TRUE(w.nextCheck()) << k.name << ": no check ran";
  const aiBehaviour::Perception& p = w.clown->lastPerception();
  if (p.inRange) {
    EXPECT_TRUE(p.rayHitPlayer) << k.name << ": the ray met '" << p.blockedBy << "'";
  }
  EXPECT_NEAR(p.angle, k.angle, 0.5f) << k.name;
  EXPECT_EQ(p.seen, k.seen) << k.name;
  EXPECT_EQ(w.clown->cinematicRunning(), k.seen) << k.name;
}

INSTANTIATE_TEST_SUITE_P(Ward, Sight,
                         testing::Values(SightCase{"ahead", 8, 0, true},
                                         SightCase{"just inside the cone", 8, 58.5f, true},
                                         SightCase{"just outside the cone", 8, 61.5f, false},
                                         SightCase{"behind", 4, 150, false},
                                         SightCase{"just inside the range", 17.5f, 0, true},
                                         SightCase{"just beyond the range", 18.5f, 0, false}),
                         caseName);

}  // namespace

namespace {

struct BlockedCase {
  const char* name;
  Vec3 clownAt;
  float clownYaw;
  Vec3 playerAt;
  const char* door = nullptr;  // a clown door that stands in the way, closed
};

// Inside the range and the cone, but something solid between the eyes and
// the player: never seen. With the door between them open, seen.
TEST(Sight, WallsClosedDoorsAndFloorsStopTheRay) {
  const BlockedCase cases[] = {
      {"corridor wall", {-17, 0, 1.3f}, 180, {-17, 0, -3.0f}},
      {"upper floor", {-22, 0, 1.3f}, 90, {-10, 4, 1.3f}},
      {"closed lab door", {6, 0, 7.0f}, 90, {11, 0, 7.0f}, "/ClownDoor_Lab"},
  };
  for (const BlockedCase& k : cases) {
    ClownWorld w;
    w.clown->audioRange = 0;
    w.putClown(k.clownAt, k.clownYaw);
    w.putPlayer(k.playerAt, 0);
    ASSERT_TRUE(w.nextCheck()) << k.name;
    const aiBehaviour::Perception& p = w.clown->lastPerception();
    EXPECT_TRUE(p.inRange) << k.name;
    EXPECT_LT(p.angle, 60) << k.name;
    EXPECT_FALSE(p.rayHitPlayer) << k.name;
    EXPECT_NE(p.blockedBy, "") << k.name;
    EXPECT_FALSE(p.seen) << k.name;
    EXPECT_FALSE(w.clown->cinematicRunning()) << k.name;
    if (!k.door) continue;
    w.object(k.door)->getComponent<anim::Animator>()->setBool("open", true);
    w.stepSeconds(2);
    ASSERT_TRUE(w.nextCheck());
    EXPECT_TRUE(w.clown->lastPerception().seen)
        << k.name << " open: the ray met '" << w.clown->lastPerception().blockedBy << "'";
  }
}

struct HearingCase {
  const char* name;
  Vec3 playerAt;
  bool walking, crouched;
  bool heard;
};

class Hearing : public testing::TestWithParam<HearingCase> {};

// audioRange 7 m; the clown faces east and the player is behind it (not
// seen), walking north across its back or standing.
TEST_P(Hearing, FootstepsOnItsOwnStoreyInsideTheRange) {
  const HearingCase& k = GetParam();
  ClownWorld w;
  w.putClown(kYard, 90);
  w.putPlayer(k.playerAt, 0);
  if (k.crouched) {
    w.player->Anim->setBool("crouching", true);
    w.stepSeconds(0.5);
  }
  if (k.walking) w.holdStick({0, 1});
  ASSERT_TRUE(w.nextCheck()) << k.name;
  const aiBehaviour::Perception& p = w.clown->lastPerception();
  EXPECT_FALSE(p.seen) << k.name;
  EXPECT_EQ(p.heard, k.heard) << k.name << " at " << p.distance << " m";
  EXPECT_EQ(w.clown->state == aiBehaviour::Alert, k.heard) << k.name;
  if (k.heard) {
    EXPECT_EQ(w.clown->previousState, aiBehaviour::standingIdle);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ward, Hearing,
    testing::Values(HearingCase{"walking near", kYard + Vec3(-4, 0, -1), true, false, true},
                    HearingCase{"walking beyond the range", kYard + Vec3(-9, 0, -2), true, false,
                                false},
                    HearingCase{"standing near", kYard + Vec3(-4, 0, -1), false, false, false},
                    HearingCase{"crouched near", kYard + Vec3(-4, 0, -1), true, true, false}),
    caseName);

// Footsteps a storey up are not heard, however close.
TEST(Hearing, AStoreyUpIsNotHeard) {
  ClownWorld w;
  w.putClown({-15, 0, 1.3f}, 90);
  w.putPlayer({-17, 4, 1.3f}, 0);
  w.holdStick({1, 0});
  ASSERT_TRUE(w.nextCheck());
  EXPECT_LT(w.clown->lastPerception().distance, 7.0f);
  EXPECT_FALSE(w.clown->lastPerception().heard);
  EXPECT_EQ(w.clown->state, aiBehaviour::standingIdle);
}

// A hidden player is neither seen nor heard, right in front of the clown.
TEST(Sight, AHiddenPlayerIsNeitherSeenNorHeard) {
  ClownWorld w;
  w.putClown({-17.82f, 0, 1.3f}, 180);
  w.hideIn("Cupboard_WardS2");  // hiding places stand at the top once started
  ASSERT_TRUE(w.nextCheck());
  EXPECT_TRUE(w.clown->lastPerception().hiding);
  EXPECT_FALSE(w.clown->lastPerception().seen);
  EXPECT_FALSE(w.clown->lastPerception().heard);
  EXPECT_EQ(w.clown->state, aiBehaviour::standingIdle);
}

}  // namespace
