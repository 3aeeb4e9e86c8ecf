// A place to try the player's interaction in the small test level: the slice
// at a chosen objective number, play started, the clown far away, and helpers
// that stand things in front of the player's eyes. Everything the player does
// goes through the real look-ahead ray, taps on the real buttons and the
// hands' real pick-up animation.
#pragma once

#include <string>
#include <vector>

#include "game/level/interactable.hpp"
#include "tests/game/support/game_world.hpp"

namespace game {
class c;
class gameplay;
}  // namespace game

namespace gametest {

class InteractionBench : public GameWorld {
 public:
  explicit InteractionBench(int objective);

  // A 0.6 m box named `name` with an Interactable of `type`, tagged
  // "interactable", in the open 4 m east of the player's start (items, when
  // `children`, with a first child shown only while they lie).
  engine::SceneObject& add(const std::string& name, game::Interactable::objectType type,
                           bool children = false);
  // Stands the player 1.2 m in front of `target`, eyes on its middle, and runs
  // two frames so the look-ahead has seen it.
  void face(engine::SceneObject& target);
  // Looks at the empty sky: no prompt.
  void lookAway();
  // A finger on the button at `path` and off again (it fires on release).
  void tap(const std::string& path);
  void tapInteract() { tap("/HUD/GameplayPanel/InteractButton"); }
  // Puts the item `name` in front, taps interact and plays the pick-up to its
  // grab; true once it is held.
  bool pickUp(const std::string& name, bool children = false);
  // Twenty fresh objects as the player's quest objects (slot N named "QuestN").
  void giveQuestObjects();
  bool marked(int slot);

  bool interactShown();
  bool hintShown();
  std::string hintText();
  std::string levelHint();
  bool levelHintShown();
  size_t pointSounds();
  // The clips of every voice sounding now (sources and one-shots).
  std::vector<std::string> soundsPlaying();

  game::c* player = nullptr;
  game::gameplay* level = nullptr;
  std::vector<engine::SceneObject*> quest;

 private:
  int mPlaced = 0;
};

}  // namespace gametest
