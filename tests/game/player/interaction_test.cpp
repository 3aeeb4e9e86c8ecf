// The look-ahead ray and its prompts, the interact and drop buttons, the
// pick-up animation's grab, and the hands models — driven as a player drives
// them: things stand in front of the eyes, taps land on the real buttons, and
// the hands' animation calls the grab.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input.hpp"
#include "game/guidance/foot_step_target.hpp"
#include "game/level/gameplay.hpp"
#include "game/menu/scene_loadewr.hpp"
#include "game/player/look.hpp"
#include "game/player/player_controller.hpp"
#include "tests/game/support/interaction_bench.hpp"

using namespace engine;
using gametest::InteractionBench;
using Type = game::Interactable::objectType;

namespace {

// What the player is offered for an obstacle: the interact button, the hint.
struct PromptCase {
  const char* held;  // "" for an empty hand
  const char* target;
  // The same pair can change its answer with the number: fuelCan at body_exterior7 gets the button
  // at 5, the water hint at 6 and neither at 8.
  int number;
  // Independent of the hint: a rock at lockedDoor with number 0 gets both, a crowbar at glass only
  // the hint, a crowbar at glass1 neither.
  bool button;
  const char* hint;  // "" for none
};

// Lets a failing row describe itself through the << k in the checks. The first character of held
// tells an empty hand from an item, so held must not be null.
std::ostream& operator<<(std::ostream& o, const PromptCase& c) {
  return o << (*c.held ? c.held : "(empty hand)") << " at " << c.target << ", objective number "
           << c.number;
}

class ObstaclePrompt : public testing::TestWithParam<PromptCase> {};

// The hints are compared letter by letter with what the HUD shows, so a change of wording in the
// game has to be made here as well.
constexpr const char* kGlass = "Find something to break the glass with";
constexpr const char* kBat = "Find baseball bat to break the window";
constexpr const char* kForce = "Find something to force the door open";
constexpr const char* kFuel = "Find fuel can in store room upstairs";
constexpr const char* kWater = "Find water bottle in the cafeteria";
constexpr const char* kWheel = "Bring the spare wheel from the store room";
constexpr const char* kKey = "Find the key to this door downstairs";
constexpr const char* kCutter = "Find wire Cutter in lab to cut wire";
constexpr const char* kChain = "Find something to break the chain lock";

}  // namespace

TEST_P(ObstaclePrompt, FollowsTheFirstRowThatMatches) {
  const PromptCase& k = GetParam();
  // The number is fixed when the bench is built, so each row gets a bench of its own and nothing
  // carried or shown passes from one row to the next.
  InteractionBench b(k.number);
  if (*k.held) {
    ASSERT_TRUE(b.pickUp(k.held)) << k;
  }
  // From a clear view, so a button left over from earlier frames cannot mislead.
  b.lookAway();
  ASSERT_FALSE(b.interactShown());
  b.face(b.add(k.target, Type::breakable));
  EXPECT_EQ(b.interactShown(), k.button) << k;
  EXPECT_EQ(b.hintText(), k.hint) << k;
  // The object looked at is recorded even when neither button nor hint is offered, as for the rock
  // at carDoor.
  EXPECT_EQ(b.player->otherObject.get()->name(), k.target) << k;
}

// Rows of both tables; the fuel can and the water bottle are offered at the
// car only where it takes them (the button must never do nothing).
INSTANTIATE_TEST_SUITE_P(
    HeldAndEmpty, ObstaclePrompt,
    testing::Values(
        PromptCase{"rock", "glass", 1, true, ""}, PromptCase{"crowbar", "glass", 0, false, kGlass},
        PromptCase{"crowbar", "glass1", 0, false, ""},
        PromptCase{"Baseball_bat", "glass (2)", 8, true, ""},
        PromptCase{"rock", "glass (2)", 8, false, kBat},
        PromptCase{"fuelCan", "body_exterior7", 5, true, ""},
        PromptCase{"fuelCan", "body_exterior7", 6, false, kWater},
        PromptCase{"fuelCan", "body_exterior7", 8, false, ""},
        PromptCase{"water_bottle", "body_exterior7", 6, true, ""},
        PromptCase{"water_bottle", "body_exterior7", 5, false, kFuel},
        PromptCase{"Wheel_FR", "body_exterior7", 7, true, ""},
        PromptCase{"Wheel_FR", "body_exterior7", 5, false, kFuel},
        PromptCase{"rock", "body_exterior7", 7, false, kWheel},
        PromptCase{"wireCutter", "Steer", 8, true, ""},
        PromptCase{"pliers", "Steer", 8, false, kCutter},
        PromptCase{"crowbar", "lockedDoor", 0, true, ""},
        PromptCase{"crowbar", "lockedDoor", 1, false, ""},
        PromptCase{"rock", "lockedDoor", 0, true, kForce},
        PromptCase{"key", "chainLock", 2, true, ""}, PromptCase{"key", "lockedDoor1", 2, true, ""},
        PromptCase{"key", "lockedDoor1", 3, false, ""},
        PromptCase{"rock", "lockedDoor1", 2, true, kKey},
        PromptCase{"pliers", "chainLock", 9, true, ""},
        PromptCase{"rock", "chainLock", 9, true, kChain},
        PromptCase{"rock", "MainGateLeft", 8, true, ""},
        PromptCase{"rock", "door02_1", 2, true, ""}, PromptCase{"rock", "Door_L1", 5, true, ""},
        PromptCase{"rock", "carDoor", 5, false, ""}, PromptCase{"", "glass", 1, false, kGlass},
        PromptCase{"", "glass1", 1, false, kGlass}, PromptCase{"", "glass (2)", 8, false, kBat},
        PromptCase{"", "lockedDoor", 0, true, kForce}, PromptCase{"", "lockedDoor", 2, false, ""},
        PromptCase{"", "body_exterior7", 5, false, kFuel},
        PromptCase{"", "body_exterior7", 6, false, kWater},
        PromptCase{"", "body_exterior7", 7, false, kWheel},
        PromptCase{"", "body_exterior7", 8, false, ""},
        PromptCase{"", "lockedDoor1", 2, true, kKey}, PromptCase{"", "lockedDoor1", 1, false, ""},
        PromptCase{"", "MainGateRight", 9, true, ""}, PromptCase{"", "Steer", 8, false, kCutter},
        PromptCase{"", "chainLock", 9, true, kChain}, PromptCase{"", "door02_1", 2, true, ""},
        PromptCase{"", "Door_L1", 4, true, ""}));

TEST(LookAhead, OffersItemsHidingPlacesAndNothingElse) {
  InteractionBench b(2);
  SceneObject& rock = b.add("rock", Type::pickable);
  b.face(rock);
  EXPECT_TRUE(b.interactShown());
  EXPECT_FALSE(b.hintShown());
  EXPECT_EQ(b.player->otherObject.get(), &rock);

  SceneObject& cupboard = b.add("Cupboard", Type::hidingPlace);
  b.face(cupboard);
  EXPECT_TRUE(b.player->hideButton->activeSelf());
  EXPECT_EQ(b.hintText(), "Hide here to avoid the clown");

  // An object without the tag is not offered, even with an Interactable.
  SceneObject& plain = b.add("crate", Type::breakable);
  // The Interactable and its type stay in place, so the tag alone accounts for the refusal.
  plain.setTag("Untagged");
  b.face(plain);
  EXPECT_FALSE(b.interactShown());
  EXPECT_FALSE(b.player->hideButton->activeSelf());
  // The reference must be emptied too; otherwise the cupboard faced just before would remain the
  // current object.
  EXPECT_FALSE(b.player->otherObject);

  // Within reach up to 2 m from the eye: its near face 1.9 m away is, 2.1 m is not.
  SceneObject& far = b.add("key", Type::pickable);
  b.face(far);
  // Moving back along -z lengthens the ray. By the distances given in the messages, face() leaves
  // the near face 0.9 m away: 0.9 + 1.0 = 1.9 m is still in reach, and a further 0.2 makes 2.1 m,
  // which is not.
  b.player->object().transform().translate(Vec3(0, 0, -1.0f), Space::World);
  b.step(2);
  EXPECT_TRUE(b.interactShown()) << "1.9 m away";
  b.player->object().transform().translate(Vec3(0, 0, -0.2f), Space::World);
  b.step(2);
  EXPECT_FALSE(b.interactShown()) << "2.1 m away";
}

TEST(Carrying, PickingUpThroughTheGrabHidesTheItemShowsItsIconAndGuides) {
  InteractionBench b(0);
  // The quest objects must be in place before the pick-up, because the grab marks the next one
  // among them.
  b.giveQuestObjects();
  SceneObject& crowbar = b.add("crowbar", Type::pickable, true);
  // indexO picks the icon: the HUD must show pickObjectSprite[1] after the grab. Sprite 0 is the
  // one shown again once the hand is empty.
  crowbar.getComponent<game::Interactable>()->indexO = 1;
  // Puts a marker on the crowbar itself, so that its removal after the pick-up can be checked.
  game::mark(crowbar);
  b.face(crowbar);
  b.tapInteract();
  EXPECT_TRUE(b.player->interacting);
  EXPECT_FALSE(b.player->carrying) << "nothing changes hands before the grab";
  // The tap only starts the animation; the grab comes from the hands' "pick" state, which is why
  // carrying is still false here.
  EXPECT_EQ(b.player->Anim->currentStateName(0), "pick");
  b.stepUntil([&] { return b.player->carrying; }, 90);
  ASSERT_TRUE(b.player->carrying);
  EXPECT_FALSE(b.player->interacting);
  EXPECT_EQ(crowbar.parent(), b.player->rightHand.get());
  // The item stays in the scene under the right hand with its own renderer and collider off. What
  // the player sees is the separate heldView, checked at the end.
  EXPECT_FALSE(crowbar.getComponent<render::MeshRenderer>()->enabled());
  EXPECT_FALSE(crowbar.getComponent<physics::BoxCollider>()->enabled());
  EXPECT_FALSE(crowbar.child(0)->activeSelf()) << "the part shown only while it lies";
  EXPECT_EQ(b.player->pickObjectImg->sprite, b.player->pickObjectSprite[1]);
  EXPECT_TRUE(b.marked(1)) << "the crowbar guides to the locked door";
  // The marker's absence is checked one step after the grab, so removal may finish at the end of a
  // frame.
  b.step();
  EXPECT_EQ(crowbar.getComponent<game::footStepTarget>(), nullptr) << "its own marker goes";
  EXPECT_TRUE(b.player->heldView()->getComponent<render::MeshRenderer>()->enabled());
}

// Each item guides to its quest object (or not), as the pick-up table says.
struct PickCase {
  const char* item;
  int number;
  // Whether the item is built with a child object. For some items the guide depends on it: the key
  // at number 2 marks slot 8 with a child and nothing without one.
  bool children;
  int slot;  // -1: none marked
};

class PickUpGuide : public testing::TestWithParam<PickCase> {};

TEST_P(PickUpGuide, MarksTheNextQuestObject) {
  const PickCase& k = GetParam();
  InteractionBench b(k.number);
  b.giveQuestObjects();
  ASSERT_TRUE(b.pickUp(k.item, k.children));
  // Going through all 20 slots also catches a stray mark on a wrong one. A slot of -1 equals no
  // index, so such a row demands that all of them stay unmarked.
  for (int slot = 0; slot < 20; ++slot)
    EXPECT_EQ(b.marked(slot), slot == k.slot) << k.item << " slot " << slot;
}

INSTANTIATE_TEST_SUITE_P(
    Items, PickUpGuide,
    testing::Values(PickCase{"crowbar", 0, false, 1}, PickCase{"key", 2, true, 8},
                    PickCase{"key", 2, false, -1}, PickCase{"rock", 3, false, 10},
                    PickCase{"rock", 1, false, 4}, PickCase{"Baseball_bat", 8, false, 14},
                    PickCase{"fuelCan", 5, false, 18}, PickCase{"water_bottle", 6, true, 18},
                    PickCase{"water_bottle", 6, false, -1}, PickCase{"Wheel_FR", 7, false, 18},
                    PickCase{"wireCutter", 8, true, 18}, PickCase{"wireCutter", 8, false, -1},
                    PickCase{"pliers", 9, false, 19}, PickCase{"teddy", 4, false, -1}),
    [](const testing::TestParamInfo<PickCase>& i) {
      // GoogleTest needs unique names made of letters, digits and underscores. The item alone
      // would repeat, so the number and the child suffix tell rows apart: key_2_with_child and
      // key_2, rock_3 and rock_1.
      return std::string(i.param.item) + "_" + std::to_string(i.param.number) +
             (i.param.children ? "_with_child" : "");
    });

TEST(Carrying, DroppingLetsTheItemFallAndItCanBeTakenAgain) {
  InteractionBench b(4);
  ASSERT_TRUE(b.pickUp("rock", true));
  SceneObject* rock = b.player->objectCarrying.get();
  // The body is added once the rock is already held, and kinematic so that physics leaves it in
  // the hand. Dropping has to make it dynamic again, or it would hang in the air.
  rock->addComponent<physics::RigidBody>().setKinematic(true);
  b.step(2);
  ASSERT_TRUE(b.player->dropButton->activeSelf());
  b.tap("/HUD/GameplayPanel/DropButton");
  // Dropping is not immediate either, so the item's state is checked only after carrying has
  // turned false.
  b.stepUntil([&] { return !b.player->carrying; }, 90);
  ASSERT_FALSE(b.player->carrying);
  EXPECT_EQ(rock->parent(), nullptr);
  EXPECT_TRUE(rock->getComponent<render::MeshRenderer>()->enabled());
  EXPECT_TRUE(rock->getComponent<physics::BoxCollider>()->enabled());
  EXPECT_FALSE(rock->getComponent<physics::RigidBody>()->isKinematic());
  EXPECT_TRUE(rock->child(0)->activeSelf());
  EXPECT_EQ(b.player->pickObjectImg->sprite, b.player->pickObjectSprite[0]);
  // Taken after the release, so the drop in height measures the fall alone. At earth gravity half
  // a second of free fall covers about 1.2 m, so 0.3 m asks only for a clear fall.
  const float y0 = rock->transform().position().y;
  b.stepSeconds(0.5);
  EXPECT_LT(rock->transform().position().y, y0 - 0.3f) << "it falls under physics";
  b.stepSeconds(1.5);
  // Lying on the floor now: look down at it and take it again.
  b.player->object().transform().setPositionAndRotation(
      rock->transform().position() + Vec3(0, 0, -0.9f), Quat(1, 0, 0, 0));
  // The identity rotation faces +z with the rock 0.9 m ahead. At 55 degrees down the ray needs
  // about 0.9 / cos 55° = 1.57 m to cover that, within the 2 m reach.
  b.find<game::look>()->setPitch(55);
  b.step(2);
  ASSERT_TRUE(b.interactShown());
  b.tapInteract();
  b.stepUntil([&] { return b.player->carrying; }, 90);
  EXPECT_TRUE(b.player->carrying);
}

namespace {

// What each item sounds like taken up at the grab and put down again.
struct ItemSoundCase {
  const char* item;
  // Started by the grab, not by the tap, so the clip is looked for after pickUp has finished.
  const char* pick;  // "" for a silent pick-up
  const char* drop;
};

class ItemSounds : public testing::TestWithParam<ItemSoundCase> {};

}  // namespace

TEST_P(ItemSounds, PickUpAndDropPlayTheItemsOwnClips) {
  const ItemSoundCase& k = GetParam();
  InteractionBench b(4);
  // Counts the matches instead of looking for one, so a clip started twice fails as well.
  auto playing = [&](const std::string& clip) {
    const auto all = b.soundsPlaying();
    return std::count(all.begin(), all.end(), clip);
  };
  ASSERT_TRUE(b.pickUp(k.item)) << k.item;
  // Both pick-up clips are checked for each item: the expected one must play once and the other
  // not at all. With an empty pick neither matches, so silence is demanded.
  for (const char* clip : {"sounds/pickup_metal", "sounds/pickup_can"})
    EXPECT_EQ(playing(clip), clip == std::string(k.pick) ? 1 : 0) << k.item << ": " << clip;
  b.step(2);
  b.tap("/HUD/GameplayPanel/DropButton");
  b.stepUntil([&] { return !b.player->carrying; }, 90);
  ASSERT_FALSE(b.player->carrying) << k.item;
  // Checked as soon as carrying ends, while the short clip can still be playing. The two clips
  // belonging to other items must be absent.
  for (const char* clip : {"sounds/item_drop", "sounds/rock_drop", "sounds/can_drop"})
    EXPECT_EQ(playing(clip), clip == std::string(k.drop) ? 1 : 0) << k.item << ": " << clip;
}

// Each item has one row and a name of letters and underscores, so the name alone can serve as the
// test's name.
INSTANTIATE_TEST_SUITE_P(
    Items, ItemSounds,
    testing::Values(ItemSoundCase{"crowbar", "sounds/pickup_metal", "sounds/item_drop"},
                    ItemSoundCase{"rock", "sounds/pickup_metal", "sounds/rock_drop"},
                    ItemSoundCase{"fuelCan", "sounds/pickup_can", "sounds/can_drop"},
                    ItemSoundCase{"water_bottle", "sounds/pickup_metal", "sounds/item_drop"},
                    ItemSoundCase{"Baseball_bat", "", "sounds/item_drop"},
                    ItemSoundCase{"Wheel_FR", "", "sounds/item_drop"},
                    ItemSoundCase{"pliers", "", "sounds/item_drop"}),
    [](const testing::TestParamInfo<ItemSoundCase>& i) { return std::string(i.param.item); });

TEST(Carrying, ASecondItemIsNotOfferedWhileTheHandIsFull) {
  InteractionBench b(1);
  ASSERT_TRUE(b.pickUp("rock"));
  // Clears the view first, so a button still shown from the rock cannot be taken for an offer of
  // the key.
  b.lookAway();
  b.face(b.add("key", Type::pickable));
  EXPECT_FALSE(b.interactShown());
}

// The keys stand in for the buttons only while the buttons are offered.
TEST(Carrying, EAndQDoWhatTheButtonsDo) {
  InteractionBench b(4);
  SceneObject& rock = b.add("rock", Type::pickable);
  b.face(rock);
  b.input().post(ui::InputEvent::keyEvent(ui::Key::E, true));
  // A frame has to run between press and release so that the key is seen going down.
  b.step();
  b.input().post(ui::InputEvent::keyEvent(ui::Key::E, false));
  b.stepUntil([&] { return b.player->carrying; }, 90);
  ASSERT_TRUE(b.player->carrying);
  // With nothing ahead, Q must work from the carried item alone.
  b.lookAway();
  b.input().post(ui::InputEvent::keyEvent(ui::Key::Q, true));
  b.step();
  b.input().post(ui::InputEvent::keyEvent(ui::Key::Q, false));
  b.stepUntil([&] { return !b.player->carrying; }, 90);
  EXPECT_FALSE(b.player->carrying);
}

// Mend: an interaction whose grab never comes gives the controls back.
TEST(Carrying, AGrabThatNeverComesGivesTheControlsBack) {
  InteractionBench b(4);
  SceneObject& rock = b.add("rock", Type::pickable);
  b.face(rock);
  // The grab is called by this animator, so switching it off leaves the interaction started but
  // never finished.
  b.player->Anim->setEnabled(false);  // hands that never play their pick-up
  b.tapInteract();
  ASSERT_TRUE(b.player->interacting);
  // Brackets the time-out: still interacting after 2.5 s, released by 3.5 s. A time-out moved
  // outside that span needs these waits changed.
  b.stepSeconds(2.5);
  EXPECT_TRUE(b.player->interacting);
  b.stepSeconds(1.0);
  EXPECT_FALSE(b.player->interacting) << "cleared after the time-out, with a warning";
  // Giving up must not hand over the item.
  EXPECT_FALSE(b.player->carrying);
}

// Mend: holding the key at objective number 2 resets the guide once per
// obstacle looked at, not in every frame.
TEST(Carrying, TheKeyResetsTheGuideOncePerObstacleLookedAt) {
  InteractionBench b(2);
  ASSERT_TRUE(b.pickUp("key"));
  SceneObject& chain = b.add("chainLock", Type::breakable);
  b.face(chain);
  // Thirty more frames on the same obstacle must add no reset; one per frame would push the count
  // far above 1.
  b.step(30);
  EXPECT_EQ(b.player->guideResets(), 1);
  b.lookAway();
  // It is the same chain as before, so what counts is the change from nothing to an obstacle, not
  // the meeting of a new object.
  b.face(chain);
  EXPECT_EQ(b.player->guideResets(), 2) << "looked away and back: a new change";
}

// Mend: the light switch offers only the lights the player has.
TEST(Hands, ToggleOffersOnlyOwnedOrLentLightsAndWraps) {
  InteractionBench b(4);
  // Stored after the bench is built, so the toggle has to go by the stored keys at the time of the
  // tap. A New...Btn key marks an owned light, a temp... key a lent one.
  b.storeValue("NewTorchBtn", 1);
  b.storeValue("tempCandle", 1);
  ASSERT_EQ(b.player->currentHands, 0);
  const std::string toggle = "/HUD/GameplayPanel/NextLight";
  // Hands are numbered 0 no light, 1 lighter, 2 candle, 3 torch, 4 lantern. With only the candle
  // and torch available, NextLight goes 0, 2, 3 and back to 0, passing over 1 and 4.
  b.tap(toggle);
  EXPECT_EQ(b.player->currentHands, 2) << "the lent candle";
  b.tap(toggle);
  EXPECT_EQ(b.player->currentHands, 3) << "the owned torch";
  b.tap(toggle);
  EXPECT_EQ(b.player->currentHands, 0) << "past the lantern, not owned, back to no light";
  // Backwards from 0 wraps to the top and passes over the lantern, 4, to reach the torch, 3.
  b.tap("/HUD/GameplayPanel/PreviousLight");
  EXPECT_EQ(b.player->currentHands, 3);
  EXPECT_TRUE(b.player->hands[3]->activeSelf());
  EXPECT_FALSE(b.player->hands[0]->activeSelf());
  // Each hands model has its own animator. Anim must follow the switch, or the next pick-up would
  // play on hidden hands and its grab might never come.
  EXPECT_EQ(b.player->Anim.get(), b.player->hands[3]->getComponent<anim::Animator>());
  EXPECT_EQ(b.player->lightObjectImg->sprite, b.player->lightObjectSprite[3]);
}

// The hands never reach out of the player's capsule, so they never sink into a wall.
TEST(Hands, EveryModelStaysWithinTheCapsuleAroundTheEye) {
  InteractionBench b(4);
  SceneObject* cam = b.player->cameraT.get();
  for (const auto& model : b.player->hands) {
    std::vector<MeshFilter*> parts;
    // The true includes inactive objects, needed because just one hands model is active at a time.
    model->getComponentsInChildren(parts, true);
    // Without this a model with no meshes would skip the loop below and pass unmeasured.
    ASSERT_FALSE(parts.empty());
    for (MeshFilter* f : parts) {
      float farthest = 0;
      // Vertices are taken to world space and measured from the eye in all three dimensions. That
      // is never less than their sideways distance from the vertical axis through the eye, so the
      // check is stricter than the capsule needs; 0.34 leaves 1 cm to spare.
      for (const Vertex& v : f->mesh->vertices)
        farthest =
            std::max(farthest, glm::distance(f->object().transform().transformPoint(v.position),
                                             cam->transform().position()));
      // The capsule (radius 0.35) keeps every wall at least that far from the eye's axis.
      EXPECT_LT(farthest, 0.34f) << model->name() << "/" << f->object().name();
    }
  }
}
