// The stun: a thrown or dropped object hits the clown, which stands 5 s and
// goes back to what it was doing; quest items drop where they are, anything
// else that hit it is gone; a second hit restarts the one stun; an object at
// rest that the clown walks into does nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/level/interactable.hpp"
#include "tests/game/clown/clown_world.hpp"

using namespace engine;
using clowntest::ClownWorld;
using clowntest::kYard;
using game::aiBehaviour;

namespace {

// An "interactable" object with a body, `height` metres over the clown's
// head; an item the player can pick up (an objective's) or just a thing.
Ref<SceneObject> dropOn(ClownWorld& w, const char* name, bool item, float height = 1.0f) {
  SceneObject& o = w.scene().createObject(name);
  o.setTag("interactable");
  if (item) o.addComponent<game::Interactable>().Type = game::Interactable::pickable;
  // Where the head will be when it gets there (the clown may be walking), a
  // little off the top so that it rolls off.
  const float fall = std::sqrt(2 * height / 9.8f);
  const Vec3 lead = w.agent->velocity() * fall;
  o.transform().setPosition(w.clown->transform().position() + lead + Vec3(0.15f, 1.9f + height, 0));
  o.addComponent<physics::SphereCollider>().setRadius(0.1f);
  o.addComponent<physics::RigidBody>().setMass(1);
  return Ref<SceneObject>(o);
}

struct Patrolling : ClownWorld {
  Patrolling() {
    deafAndBlind();
    putClown({-14, 0, 1.3f}, -90);
    clown->state = aiBehaviour::Patrol;  // walking west to waypoint 0
    step(60);
  }
  bool stunnedNow() { return clown->state == aiBehaviour::stunned; }
};

TEST(Stun, ADroppedRockStunsForFiveSecondsThenThePatrolGoesOn) {
  Patrolling w;
  Ref<SceneObject> rock = dropOn(w, "rock", true);
  ASSERT_TRUE(w.stepFor(2, [&] { return w.stunnedNow(); }));
  const double hit = w.rt.clock().time();
  w.step(2);
  EXPECT_TRUE(w.clown->stunnedB);
  EXPECT_TRUE(w.agent->isStopped);
  EXPECT_TRUE(w.clown->animator->getBool("stunned"));
  EXPECT_EQ(w.clown->previousState, aiBehaviour::Patrol);
  ASSERT_TRUE(w.stepFor(5.2, [&] { return !w.stunnedNow(); }));
  EXPECT_NEAR(w.rt.clock().time() - hit, 5.0, 0.05);
  EXPECT_EQ(w.clown->state, aiBehaviour::Patrol);
  EXPECT_FALSE(w.clown->animator->getBool("stunned"));
  w.step();
  EXPECT_FALSE(w.agent->isStopped);
  // A quest item is never destroyed by the clown: the rock is on the floor.
  ASSERT_TRUE(rock);
  EXPECT_LT(rock->transform().position().y, 0.5f);
}

TEST(Stun, AnythingElseThatHitsItIsGone) {
  Patrolling w;
  Ref<SceneObject> junk = dropOn(w, "tin", false);
  ASSERT_TRUE(w.stepFor(2, [&] { return w.stunnedNow(); }));
  w.step();
  EXPECT_FALSE(junk);
}

// A hit while stunned starts the one stun again: 5 s from the second hit,
// then back to patrol (not stunned for ever).
TEST(Stun, ASecondHitRestartsTheOneStun) {
  Patrolling w;
  dropOn(w, "tin", false);
  ASSERT_TRUE(w.stepFor(2, [&] { return w.stunnedNow(); }));
  w.stepSeconds(2.5);
  dropOn(w, "key", true);  // lands some 0.5 s later
  const double second = w.rt.clock().time();
  ASSERT_TRUE(w.stepFor(7, [&] { return !w.stunnedNow(); }));
  EXPECT_GT(w.rt.clock().time() - second, 5.0);
  EXPECT_LT(w.rt.clock().time() - second, 5.8);
  EXPECT_EQ(w.clown->state, aiBehaviour::Patrol);
  w.stepSeconds(6);
  EXPECT_EQ(w.clown->state, aiBehaviour::Patrol);
}

// A return to patrol that comes due during a stun is where the stun ends.
TEST(Stun, AReturnToPatrolDuringAStunIsWhereItEnds) {
  Patrolling w;
  w.clown->state = aiBehaviour::standingIdle;
  w.clown->invoke("startPatrol", 1.0);
  w.step();
  dropOn(w, "rock", true);
  ASSERT_TRUE(w.stepFor(2, [&] { return w.stunnedNow(); }));
  w.stepSeconds(1.5);
  EXPECT_EQ(w.clown->state, aiBehaviour::stunned);  // still frozen
  ASSERT_TRUE(w.stepFor(5, [&] { return !w.stunnedNow(); }));
  EXPECT_EQ(w.clown->state, aiBehaviour::Patrol);
}

// Walking into an object that lies still is no hit.
TEST(Stun, AnObjectAtRestItWalksIntoDoesNothing) {
  Patrolling w;
  // In the corridor ahead, lying on the floor.
  SceneObject& box = w.scene().createObject("crate");
  box.setTag("interactable");
  box.transform().setPosition(w.clown->transform().position() +
                              w.clown->transform().forward() * 2.5f + Vec3(0, 0.25f, 0));
  box.addComponent<physics::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
  box.addComponent<physics::RigidBody>().setMass(20);
  const Vec3 was = box.transform().position();
  w.stepSeconds(4);
  EXPECT_NE(w.clown->state, aiBehaviour::stunned);
  EXPECT_GT(glm::distance(box.transform().position(), was), 0.2f) << "the clown never met it";
}

// A hit while yelling freezes the clown and gives it back its yell. (The
// player is in the end sequence here, so no failure screen pauses the game
// before the 5 s are up.)
TEST(Stun, AHitWhileYellingReturnsToTheYell) {
  ClownWorld w;
  w.deafAndBlind();
  w.putClown(kYard, 90);
  w.putPlayer(kYard + Vec3(1.2f, 0, 0));
  w.player->playingCinematic = true;
  w.player->started = true;
  w.clown->state = aiBehaviour::Yelling;
  w.step(3);
  dropOn(w, "rock", true);
  ASSERT_TRUE(w.stepFor(2, [&] { return w.clown->state == aiBehaviour::stunned; }));
  ASSERT_TRUE(w.stepFor(5.2, [&] { return w.clown->state != aiBehaviour::stunned; }));
  EXPECT_EQ(w.clown->state, aiBehaviour::Yelling);
}

}  // namespace
