/*
 * Loads the level with a chosen number under "LevelNo" in the store and checks the state the
 * set-up leaves behind. One parameterised suite covers the numbers 0 to 9: actor poses, prop tags
 * and marks, objective groups, on-screen texts, and whether the clown patrols once the panel is
 * closed. The other feeds in 10, 11, -1 and the largest int, and checks which objective is played
 * instead and whether a warning is logged. In both, the number is stored before the load, because
 * the set-up reads it while loading.
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/render/light.hpp"
#include "engine/ui/text.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/guidance/emission_control.hpp"
#include "game/guidance/foot_step_target.hpp"
#include "game/level/gameplay.hpp"
#include "tests/game/support/game_world.hpp"

using namespace engine;
using gametest::GameWorld;

namespace {

// Same order as SetupCase::tagged, since the test pairs the two by index: entry 2, Wheel_FR, goes
// with the spareWheel flag.
const char* const kProps[] = {"/Level/Props/body_exterior7", "/Level/Props/carDoor",
                              "/Level/Props/Wheel_FR", "/Level/Props/pliers", "/Level/Props/glass"};

struct SetupCase {
  // Zero-based: 4 is the objective shown to the player as 5.
  int stored;
  // Tagged "interactable": car, carDoor, spareWheel, pliers, doorGlass.
  bool tagged[5];
  bool wheelActive, wheelMarked, pliersMarked, clownStartedByPanel;
};

bool interactable(GameWorld& w, const char* path) {
  return w.object(path)->compareTag("interactable");
}
// True only when both components are present; a marker without a glow, or the reverse, counts as
// unmarked.
bool marked(GameWorld& w, const char* path) {
  SceneObject* o = w.object(path);
  return o->getComponent<game::footStepTarget>() && o->getComponent<game::emissionControl>();
}

}  // namespace

class LevelSetup : public testing::TestWithParam<SetupCase> {};

TEST_P(LevelSetup, PlacesTheActorsAndPreparesTheProps) {
  const SetupCase& k = GetParam();
  GameWorld w;
  w.useSlice();
  w.storeValue("LevelNo", k.stored);
  ASSERT_TRUE(w.load(1));
  auto* g = w.find<game::gameplay>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->level, k.stored);
  EXPECT_EQ(g->level1, k.stored + 1);

  // The slice puts start pose n at (n, 0, 0) turned 18n degrees, the clown at (n, 0, 12).
  const Transform& player = w.object("/Player")->transform();
  EXPECT_NEAR(player.position().x, k.stored, 1e-4);
  // Stored 7 gives 7 * 18 = 126 degrees; the largest, 9, gives 162, so no case here wraps past
  // 360.
  EXPECT_NEAR(player.eulerAngles().y, std::fmod(18.0f * k.stored, 360.0f), 1e-2);
  EXPECT_NEAR(w.object("/Clown")->transform().position().x, k.stored, 1e-4);
  EXPECT_NEAR(w.object("/Clown")->transform().position().z, 12, 1e-4);
  EXPECT_EQ(w.find<game::aiBehaviour>()->state, game::aiBehaviour::standingIdle);

  for (int i = 0; i < 5; ++i) EXPECT_EQ(interactable(w, kProps[i]), k.tagged[i]) << kProps[i];
  // At 8 and 9 the wheel is inactive, yet its tag and marks are still checked, so the lookup by
  // path has to find inactive objects too.
  EXPECT_EQ(w.object("/Level/Props/Wheel_FR")->activeSelf(), k.wheelActive);
  EXPECT_EQ(marked(w, "/Level/Props/Wheel_FR"), k.wheelMarked);
  EXPECT_EQ(marked(w, "/Level/Props/pliers"), k.pliersMarked);
  // Exactly one of the ten groups may be active, so a group left on from another objective fails
  // as well.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(w.object("/Level/Objectives/" + std::to_string(i))->activeSelf(), i == k.stored)
        << "group " << i;
  EXPECT_EQ(w.object("/HUD/GameplayPanel/TopBar/ObjectiveNo")->getComponent<ui::Text>()->text,
            std::to_string(k.stored + 1));
  EXPECT_EQ(w.object("/HUD/ObjectivesPanel/Card/ObjectiveText")->getComponent<ui::Text>()->text,
            g->initialObjectives[static_cast<size_t>(k.stored)]);

  // Closing the objective panel starts the clown 2 s later, except at 0 and 3.
  w.step();
  g->startGame();
  w.stepSeconds(2.1);
  // Comparing the two booleans also tests the negative: at 0 and 3 the clown must still not be
  // patrolling after 2.1 s, just past the delay.
  EXPECT_EQ(w.find<game::aiBehaviour>()->state == game::aiBehaviour::Patrol, k.clownStartedByPanel);
}

// tagged: car, carDoor, spareWheel, pliers, doorGlass
INSTANTIATE_TEST_SUITE_P(EveryObjective, LevelSetup,
                         testing::Values(SetupCase{0, {0, 0, 0, 0, 0}, true, false, false, false},
                                         SetupCase{1, {0, 0, 0, 0, 0}, true, false, false, true},
                                         SetupCase{2, {0, 0, 0, 0, 0}, true, false, false, true},
                                         SetupCase{3, {0, 0, 0, 0, 1}, true, false, false, false},
                                         SetupCase{4, {0, 0, 0, 0, 0}, true, false, false, true},
                                         SetupCase{5, {1, 1, 0, 0, 0}, true, false, false, true},
                                         SetupCase{6, {1, 1, 0, 0, 0}, true, false, false, true},
                                         SetupCase{7, {1, 1, 1, 0, 0}, true, true, false, true},
                                         SetupCase{8, {0, 1, 0, 0, 0}, false, false, false, true},
                                         SetupCase{9, {0, 1, 0, 1, 0}, false, false, true, true}),
                         [](const auto& info) {
                           return "objective" + std::to_string(info.param.stored);
                         });

struct StrayCase {
  int stored;
  // Differs from the stored number in each row: 10 drops to 9, while 11 and negative numbers
  // restart at 0.
  int played;  // objective number the set-up plays
  bool logged;
};

class StrayObjectiveNumbers : public testing::TestWithParam<StrayCase> {};

TEST_P(StrayObjectiveNumbers, NeverIndexPastTheLists) {
  const StrayCase& k = GetParam();
  GameWorld w;
  w.useSlice();
  w.storeValue("LevelNo", k.stored);
  // Capturing has to begin before the load, which is when the warning is written.
  LogCapture logs;
  ASSERT_TRUE(w.load(1));
  auto* g = w.find<game::gameplay>();
  EXPECT_EQ(g->level, k.played);
  // Checked both ways: 10 must stay silent although it lies past the last index, 9.
  EXPECT_EQ(logs.containsSubstring("Stored objective number " + std::to_string(k.stored) +
                                   " is out of range"),
            k.logged);
  // With 11 stored, objective 0 is played but the store still holds 11.
  EXPECT_EQ(w.stored("LevelNo"), k.stored) << "the set-up never writes the store";
  EXPECT_TRUE(w.object("/Level/Objectives/" + std::to_string(k.played))->activeSelf());
}

// 10 is what the store holds after the last clear: a replay plays the tenth.
INSTANTIATE_TEST_SUITE_P(Table, StrayObjectiveNumbers,
                         testing::Values(StrayCase{10, 9, false}, StrayCase{11, 0, true},
                                         StrayCase{-1, 0, true}, StrayCase{2147483647, 0, true}),
                         [](const auto& info) { return "stored" + std::to_string(info.index); });
