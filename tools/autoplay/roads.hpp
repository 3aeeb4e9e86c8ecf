// The bot's roads: for each objective number, what a player does in order —
// pick an item up, use it on an obstacle, hide, come out, reach a place — and
// what each step is done on. Targets are found in the running level: by a
// unique name, by the player's quest-object slot, or by a field of the level
// controller (two objects are called "glass": the ward's window is quest
// object 4, the balcony's glass door the controller's doorGlass).
#pragma once

#include <string>
#include <vector>

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace tools {

struct RoadTarget {
  enum class By { Name, QuestSlot, LevelField };
  By by = By::Name;
  const char* name = "";  // the object's name, or the controller's field
  int slot = -1;          // QuestSlot

  // The active object it stands for in `scene`, or nullptr.
  engine::SceneObject* find(engine::Scene& scene) const;
  std::string label() const;
};

struct RoadStep {
  enum class Kind { Pick, Use, Hide, Leave, Reach };
  Kind kind;
  RoadTarget target;
  const char* verb() const;
};

// The road of objective number `number` (0..9); empty for any other.
const std::vector<RoadStep>& roadFor(int number);

}  // namespace tools
