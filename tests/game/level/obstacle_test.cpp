// The obstacles' reactions at the objective numbers where they differ, as the
// player brings them about: an item picked up through the real grab, the
// obstacle in view, a tap on the interact button. Then what the level shows
// and hears: the hint, the sound at the obstacle, the marks, the moves, the
// clown's search, the completion freeze and the clear 4 seconds later.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/nav/nav_scene.hpp"
#include "engine/render/light.hpp"
#include "engine/ui/text.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/guidance/foot_step_target.hpp"
#include "game/level/gameplay.hpp"
#include "game/level/objective_steps.hpp"
#include "game/player/player_controller.hpp"
#include "tests/game/support/interaction_bench.hpp"

using namespace engine;
using gametest::InteractionBench;
using Type = game::Interactable::objectType;

namespace {

// One use of an obstacle and what must follow.
struct UseCase {
  const char* held;  // "" for an empty hand
  const char* target;
  int number;
  bool marker;       // the obstacle carries the guide's marker before
  const char* hint;  // the level's hint line afterwards ("" none)
  bool red;          // the hint is an alarm
  int questMarked;   // a quest slot marked by the use (-1 none)
  bool searched;     // the clown searches at the obstacle
  bool gone;         // the obstacle is destroyed
  bool stillUsable;  // its Interactable stays
  bool itemKept;     // the held item stays in the hand
  bool clears;       // the level clears 4 s later (and freezes now)
  bool moves;        // it swings open (and opens the way on the mesh)
};

std::ostream& operator<<(std::ostream& o, const UseCase& c) {
  return o << (*c.held ? c.held : "(empty hand)") << " on " << c.target << " at objective number "
           << c.number;
}

class ObstacleUse : public testing::TestWithParam<UseCase> {};

}  // namespace

TEST_P(ObstacleUse, ReactsAsItsNameAndTheObjectiveNumberSay) {
  const UseCase& k = GetParam();
  InteractionBench b(k.number);
  b.giveQuestObjects();
  auto* clown = b.find<game::aiBehaviour>();
  ASSERT_NE(clown, nullptr);
  if (*k.held) {
    ASSERT_TRUE(b.pickUp(k.held)) << k;
  }
  SceneObject& target = b.add(k.target, Type::breakable);
  target.addComponent<nav::NavMeshBlocker>();
  if (k.marker) game::mark(target);
  if (std::string(k.target) == "lockedDoor") b.scene().createObject("Padlock", &target);
  auto* it = target.getComponent<game::Interactable>();
  it->glassBreaking = it->doorOpening = it->chainBreaking = it->gateOpening = it->fuel =
      it->carStarting = it->doorLocked = it->chainLocked = b.player->pickupMetal;
  SceneObject& gate = b.add("GateLeaf", Type::breakable);
  gate.setTag("Untagged");
  gate.setActive(false);
  it->lGate = Ref<SceneObject>(gate);
  SceneObject* held = b.player->objectCarrying.get();
  const Vec3 where = target.transform().position();
  const Quat turnedFrom = target.transform().rotation();
  b.face(target);
  ASSERT_TRUE(b.interactShown()) << k;
  const size_t soundsBefore = b.pointSounds();
  std::vector<bool> markedBefore;
  for (int slot = 0; slot < 20; ++slot) markedBefore.push_back(b.marked(slot));
  const Ref<SceneObject> alive(target);
  b.tapInteract();
  b.step();

  EXPECT_GT(b.pointSounds(), soundsBefore) << k << ": no sound at the obstacle";
  EXPECT_FALSE(b.player->interacting) << k << ": the reaction releases the player";
  EXPECT_EQ(b.levelHint(), k.hint) << k;
  if (*k.hint) {
    EXPECT_EQ(b.level->hintText->color, k.red ? game::kHintRed : game::kHintYellow) << k;
  }
  for (int slot = 0; slot < 20; ++slot) {
    EXPECT_EQ(b.marked(slot), markedBefore[static_cast<size_t>(slot)] || slot == k.questMarked)
        << k << " slot " << slot;
  }

  const bool gone = !alive;
  EXPECT_EQ(gone, k.gone) << k;
  if (!gone) {
    EXPECT_EQ(target.getComponent<game::Interactable>() != nullptr, k.stillUsable) << k;
    EXPECT_EQ(target.transform().rotation() != turnedFrom, k.moves) << k;
    EXPECT_EQ(!target.getComponent<nav::NavMeshBlocker>()->enabled(), k.moves)
        << k << ": the way opens with it";
  }
  EXPECT_EQ(b.player->objectCarrying.get() == held && held, k.itemKept) << k;
  EXPECT_EQ(b.player->enabled(), !k.clears) << k << ": the completion freeze";
  EXPECT_EQ(clown->enabled(), !k.clears) << k;
  b.stepSeconds(3.9);
  EXPECT_FALSE(b.level->ClearedScreen->activeSelf()) << k;
  b.stepSeconds(0.2);
  EXPECT_EQ(b.level->ClearedScreen->activeSelf(), k.clears) << k;
  // The alarm: after the clown's 4-second search cinematic it searches there.
  EXPECT_EQ(clown->state == game::aiBehaviour::searching, k.searched) << k;
  if (k.searched) {
    EXPECT_EQ(clown->searchPosition, where);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reactions, ObstacleUse,
    testing::Values(
        // The corridor window at 1: the alarm, the cupboard marked (when the window was).
        UseCase{"rock", "glass", 1, true, "Clown has been alerted, hide in the cupboard behind you",
                true, 6, true, true, false, false, false, false},
        UseCase{"rock", "glass", 1, false,
                "Clown has been alerted, hide in the cupboard behind you", true, -1, true, true,
                false, false, false, false},
        // The glass door at 3: the way to the fire escape.
        UseCase{"rock", "glass", 3, false, "Go left to find the other way out of the building",
                false, 13, true, true, false, false, false, false},
        // Elsewhere: only the sound and the pane gone.
        UseCase{"rock", "glass", 2, false, "", false, -1, false, true, false, false, false, false},
        UseCase{"crowbar", "lockedDoor", 0, false, "Now go to the right to leave the building",
                false, 2, false, false, false, false, false, true},
        UseCase{"key", "lockedDoor1", 2, false, "", false, 10, false, false, false, false, false,
                true},
        UseCase{"", "Door_L1", 4, false, "", false, -1, false, false, false, false, true, true},
        UseCase{"", "Door_L1", 5, false, "", false, -1, false, false, true, false, false, true},
        UseCase{"rock", "Door_L1", 8, false, "", false, -1, false, false, true, true, false, true},
        UseCase{"fuelCan", "body_exterior7", 5, false, "", false, -1, false, false, false, false,
                true, false},
        UseCase{"water_bottle", "body_exterior7", 6, false, "", false, -1, false, false, false,
                false, true, false},
        UseCase{"Wheel_FR", "body_exterior7", 7, false, "", false, -1, false, false, false, false,
                true, false},
        UseCase{"wireCutter", "Steer", 8, false, "", false, -1, false, false, false, false, true,
                false},
        UseCase{"pliers", "chainLock", 9, false, "", false, -1, false, true, false, false, false,
                false},
        UseCase{"", "MainGateRight", 9, false, "", false, -1, false, false, false, false, true,
                true},
        UseCase{"rock", "MainGateLeft", 8, false, "", false, -1, false, false, false, true, true,
                true},
        UseCase{"", "door02_1", 2, false, "", false, -1, false, false, false, false, false, true}));

TEST(Obstacles, TheGuardPostWindowAlarmsMarksTheGateAndThePostAndOpensTheLeftGate) {
  InteractionBench b(8);
  b.giveQuestObjects();
  ASSERT_TRUE(b.pickUp("Baseball_bat"));
  SceneObject& pane = b.add("glass (2)", Type::breakable);
  SceneObject& gate = b.add("GateLeaf", Type::breakable);
  gate.setTag("Untagged");
  gate.setActive(false);
  pane.getComponent<game::Interactable>()->lGate = Ref<SceneObject>(gate);
  b.face(pane);
  b.tapInteract();
  b.step();
  EXPECT_EQ(b.levelHint(), "Clown has been alerted, hide in the guard post");
  EXPECT_EQ(b.level->hintText->color, game::kHintYellow);
  EXPECT_TRUE(b.marked(15));
  EXPECT_TRUE(b.marked(16));
  EXPECT_TRUE(gate.activeSelf());
  EXPECT_EQ(gate.tag(), "interactable");
  b.stepSeconds(4.1);
  EXPECT_EQ(b.find<game::aiBehaviour>()->state, game::aiBehaviour::searching);
  EXPECT_FALSE(b.player->carrying) << "the bat is spent";
  EXPECT_EQ(b.scene().findObject("glass (2)"), nullptr);
}

TEST(Obstacles, LockedOnesPlayTheirLockedSoundAndHoldWithoutTheirItem) {
  for (const char* name : {"lockedDoor", "lockedDoor1", "chainLock"}) {
    InteractionBench b(name == std::string("lockedDoor")    ? 0
                       : name == std::string("lockedDoor1") ? 2
                                                            : 9);
    SceneObject& door = b.add(name, Type::breakable);
    door.getComponent<game::Interactable>()->doorLocked = b.player->pickupMetal;
    door.getComponent<game::Interactable>()->chainLocked = b.player->pickupMetal;
    const Quat before = door.transform().rotation();
    b.face(door);
    ASSERT_TRUE(b.interactShown()) << name;
    const size_t sounds = b.pointSounds();
    b.tapInteract();
    b.step();
    EXPECT_GT(b.pointSounds(), sounds) << name;
    EXPECT_EQ(door.transform().rotation(), before) << name;
    EXPECT_NE(door.getComponent<game::Interactable>(), nullptr) << name;
    EXPECT_FALSE(b.player->interacting) << name;
  }
}

TEST(Obstacles, TheBackDoorSwingsToTheSameYawEachTime) {
  InteractionBench b(5);
  SceneObject& door = b.add("Door_L1", Type::breakable);
  b.face(door);
  b.tapInteract();
  b.step(2);
  // A yaw of -120 degrees, which the transform reads back as 240.
  EXPECT_NEAR(std::fmod(door.transform().eulerAngles().y + 360.0f, 360.0f), 240, 0.01f);
  const Vec3 once = door.transform().eulerAngles();
  b.face(door);
  b.tapInteract();
  b.step(2);
  EXPECT_LT(glm::distance(door.transform().eulerAngles(), once), 1e-3f);
  EXPECT_FALSE(b.level->isInvoking("cleared"));
}

TEST(Obstacles, ThePhoneRoomDoorSilencesThePhoneForGood) {
  InteractionBench b(2);
  SceneObject& door = b.add("door02_1", Type::breakable);
  SceneObject* phone = b.object("/Level/Props/cellPhone");
  SceneObject& bulb = b.scene().createObject("Bulb", phone);
  bulb.addComponent<render::Light>();
  door.getComponent<game::Interactable>()->cellPhone = Ref<SceneObject>(*phone);
  b.face(door);
  b.tapInteract();
  b.step();
  EXPECT_FALSE(phone->getComponent<audio::AudioSource>()->enabled());
  EXPECT_FALSE(bulb.getComponent<render::Light>()->enabled());
  EXPECT_EQ(door.getComponent<game::Interactable>(), nullptr);
}

// The fuel can at the car where the car does not take it: no button, and
// even a tap that lands on a stale button changes nothing.
TEST(Obstacles, TheCarIgnoresAnItemItHasNoUseFor) {
  InteractionBench b(6);
  ASSERT_TRUE(b.pickUp("fuelCan"));
  SceneObject& car = b.add("body_exterior7", Type::breakable);
  b.face(car);
  EXPECT_FALSE(b.interactShown());
  b.player->Interact();
  b.step();
  EXPECT_TRUE(b.player->carrying);
  EXPECT_NE(car.getComponent<game::Interactable>(), nullptr);
  EXPECT_TRUE(b.player->enabled());
}
