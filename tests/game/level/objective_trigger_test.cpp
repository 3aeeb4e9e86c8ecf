// The objective trigger volumes, entered by the player's own capsule: a
// volume appears where the player stands and the physics step reports it.
#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/text.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/guidance/foot_step_target.hpp"
#include "game/level/gameplay.hpp"
#include "game/level/objective.hpp"
#include "game/level/objective_check.hpp"
#include "game/player/player_controller.hpp"
#include "tests/game/support/interaction_bench.hpp"

using namespace engine;
using gametest::InteractionBench;

namespace {

// A trigger of `kind` around `where` (the player's feet by default).
game::objective& addTrigger(InteractionBench& b, int kind, const Vec3& where) {
  SceneObject& o = b.scene().createObject("Trigger");
  o.transform().setPosition(where);
  auto& box = o.addComponent<physics::BoxCollider>();
  box.setSize({2, 2, 2});
  box.setCenter({0, 1, 0});
  box.setTrigger(true);
  auto& t = o.addComponent<game::objective>();
  t.objectvieNo = kind;
  return t;
}

Vec3 feet(InteractionBench& b) { return b.player->object().transform().position(); }

}  // namespace

TEST(ObjectiveTrigger, KindZeroRevealsItsObjectAndMarksItOnlyAtObjectiveNumberOne) {
  for (int number : {1, 2}) {
    InteractionBench b(number);
    SceneObject& window = b.scene().createObject("glass");
    window.setActive(false);
    auto& t = addTrigger(b, 0, feet(b));
    t.nextObj = Ref<SceneObject>(window);
    b.step(3);
    EXPECT_TRUE(window.activeSelf()) << number;
    EXPECT_EQ(window.getComponent<game::footStepTarget>() != nullptr, number == 1) << number;
  }
}

TEST(ObjectiveTrigger, KindOneFreezesAtOnceAndClearsTwoAndAHalfSecondsLater) {
  InteractionBench b(1);
  SceneObject& burst = b.scene().createObject("Burst");
  burst.setActive(false);
  auto& t = addTrigger(b, 1, feet(b));
  t.partical = Ref<SceneObject>(burst);
  b.player->Anim->setFloat("speed", 1);
  b.step(3);
  EXPECT_TRUE(burst.activeSelf());
  EXPECT_EQ(t.playerDisable.get(), &b.player->object());
  EXPECT_FALSE(b.player->enabled());
  EXPECT_EQ(b.player->Anim->getFloat("speed"), 0);
  EXPECT_FALSE(b.player->object().getComponent<audio::AudioSource>()->enabled());
  EXPECT_FALSE(b.find<game::aiBehaviour>()->enabled());
  b.stepSeconds(2.3);
  EXPECT_FALSE(b.level->ClearedScreen->activeSelf());
  b.stepSeconds(0.3);
  EXPECT_TRUE(b.level->ClearedScreen->activeSelf());
  EXPECT_EQ(b.stored("LevelNo"), 2) << "cleared once, though the body has two colliders";
}

TEST(ObjectiveTrigger, KindTwoMakesItsObjectUsableAndKeepsItMarked) {
  InteractionBench b(4);
  SceneObject& gate = b.scene().createObject("MainGateLeft");
  auto& t = addTrigger(b, 2, feet(b) + Vec3(0, 0, 3));
  t.nextObj = Ref<SceneObject>(gate);
  SceneObject& body = b.player->object();
  for (int entry = 1; entry <= 2; ++entry) {
    body.transform().setPosition(feet(b) + Vec3(0, 0, 3));
    b.step(3);
    EXPECT_EQ(gate.tag(), "interactable");
    // Marked at each entry, and still one marker and one glow (mark() never stacks them).
    EXPECT_EQ(gate.getComponents<game::footStepTarget>().size(), 1u) << "entry " << entry;
    body.transform().setPosition(feet(b) - Vec3(0, 0, 3));
    b.step(3);
  }
}

TEST(ObjectiveTrigger, KindThreeReactsOnceCleansTheFootprintsAndGoes) {
  InteractionBench b(8);
  b.giveQuestObjects();
  for (int i = 0; i < 3; ++i) b.scene().createObject("Footprint").setTag("footStep");
  const Ref<SceneObject> trigger(addTrigger(b, 3, feet(b)).object());
  b.step(3);
  EXPECT_EQ(b.levelHint(), "Go straight till you reach the front gate");
  EXPECT_TRUE(b.marked(3));
  std::vector<SceneObject*> left;
  b.scene().findAllWithTag("footStep", left);
  EXPECT_TRUE(left.empty());
  EXPECT_FALSE(trigger) << "it removes itself";
}

TEST(ObjectiveTrigger, AnythingButThePlayerChangesNothing) {
  InteractionBench b(1);
  SceneObject& window = b.scene().createObject("glass");
  window.setActive(false);
  SceneObject* clown = b.object("/Clown");
  auto& t = addTrigger(b, 0, clown->transform().position());
  t.nextObj = Ref<SceneObject>(window);
  b.step(3);
  EXPECT_FALSE(window.activeSelf());
}

// Bad input: a trigger with no trigger collider, or of an unknown kind, only
// warns (and never reacts).
TEST(ObjectiveTrigger, AnUnknownKindDoesNothing) {
  InteractionBench b(1);
  auto& t = addTrigger(b, 7, feet(b));
  SceneObject& other = b.scene().createObject("glass");
  other.setActive(false);
  t.nextObj = Ref<SceneObject>(other);
  b.step(3);
  EXPECT_FALSE(other.activeSelf());
  EXPECT_TRUE(b.player->enabled());
}

// The scene check refuses items the player could never find or show, naming each.
TEST(SceneCheck, RefusesAPickableWithoutAColliderAndAnIconOutsideTheList) {
  gametest::GameWorld w;
  ASSERT_TRUE(w.loadFile("game/bad_items.json"));
  const std::vector<std::string> problems = game::checkObjectives(w.scene());
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("/Items/rock: a pickable item without a collider"), std::string::npos)
      << problems[0];
  EXPECT_NE(problems[1].find("/Items/key: indexO 5 is outside the player's pickObjectSprite"),
            std::string::npos)
      << problems[1];
}

// Bad input that plays on: an obstacle no reaction knows and a trigger with
// no trigger collider each warn once, naming the object; the first is offered
// nothing and, used anyway, changes nothing and holds no control.
TEST(BadInput, AnUnknownObstacleAndAColliderlessTriggerWarnOnceAndLockNothing) {
  InteractionBench b(4);
  LogCapture log;
  SceneObject& vase = b.add("vase", game::Interactable::breakable);
  SceneObject& bare = b.scene().createObject("BareTrigger");
  bare.addComponent<game::objective>().objectvieNo = 1;
  b.face(vase);
  b.step(5);
  EXPECT_EQ(
      log.count("/vase: no reaction for an obstacle named \"vase\"; using it will do nothing"), 1u);
  EXPECT_TRUE(log.containsSubstring(
      "/BareTrigger: an objective trigger without a trigger collider never reacts"));
  EXPECT_FALSE(b.interactShown());
  b.player->Interact();
  b.step();
  EXPECT_FALSE(b.player->interacting);
  EXPECT_NE(vase.getComponent<game::Interactable>(), nullptr);
  EXPECT_TRUE(b.player->enabled());
}

TEST(BadInput, ACinematicInteractableIsOfferedNothing) {
  InteractionBench b(4);
  b.face(b.add("poster", game::Interactable::cinematic));
  EXPECT_FALSE(b.interactShown());
  EXPECT_FALSE(b.player->hideButton->activeSelf());
  EXPECT_FALSE(b.hintShown());
}
