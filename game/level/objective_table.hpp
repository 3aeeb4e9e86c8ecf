// The game's numbers in one place: the build indices of its two scenes and
// one row per objective number — what the level's set-up makes usable, hides
// or marks, and where the clown departs from its usual rules. The level
// controller, the clown and the bot read it. What is placed (start poses,
// objective groups, texts) is scene data and stays in the scene.
#pragma once

#include <array>
#include <cstdint>

namespace game {

// Build indices (assets/scenes/build.json).
inline constexpr int kMenuScene = 0;
inline constexpr int kGameScene = 1;

// Objective numbers run 0..kObjectiveCount - 1; once the last is cleared the
// progress record holds kObjectiveCount.
inline constexpr int kObjectiveCount = 10;

struct ObjectiveRules {
  // Tagged "interactable" at set-up: the player can use an item on them.
  bool carUsable = false;
  bool carDoorUsable = false;
  bool doorGlassUsable = false;
  bool spareWheelUsable = false;  // also marked for the footsteps guide
  bool pliersUsable = false;      // also marked for the footsteps guide
  bool spareWheelFitted = false;  // already on the car: hidden at set-up
  // An "objective" trigger of kind 0 marks the next quest object it shows.
  bool triggerMarksNext = false;
  // The footsteps guide shuts the balcony room's clown doorway while it
  // leads anywhere but the glass or the rock, so it never leads back inside.
  bool guideBlocksTheWayBack = false;
  // The clown starts its patrol 2 s after the objective panel first closes.
  bool clownPatrols = true;
  // Its patrol pair follows the player's zone; else it keeps the first pair.
  bool clownChangesPair = true;
  // After a second chance the clown is put at this waypoint and stays there;
  // -1: it goes to the far end of its patrol pair and patrols again.
  int clownSecondChanceWaypoint = -1;
};

inline constexpr std::array<ObjectiveRules, kObjectiveCount> kObjectiveRules = {{
    /* 0 */ {.clownPatrols = false},
    /* 1 */ {.triggerMarksNext = true},
    /* 2 */ {.clownChangesPair = false},
    /* 3 */
    {.doorGlassUsable = true,
     .guideBlocksTheWayBack = true,
     .clownPatrols = false,
     .clownSecondChanceWaypoint = 7},
    /* 4 */ {},
    /* 5 */ {.carUsable = true, .carDoorUsable = true},
    /* 6 */ {.carUsable = true, .carDoorUsable = true},
    /* 7 */ {.carUsable = true, .carDoorUsable = true, .spareWheelUsable = true},
    /* 8 */ {.carDoorUsable = true, .spareWheelFitted = true},
    /* 9 */ {.carDoorUsable = true, .pliersUsable = true, .spareWheelFitted = true},
}};

// The objective a stored objective number plays: the last one again for the
// all-done mark (kObjectiveCount), the first for anything this game never
// writes.
int objectiveToPlay(int32_t stored);

// The rules of the objective a stored objective number plays.
const ObjectiveRules& objectiveRules(int32_t stored);

}  // namespace game
