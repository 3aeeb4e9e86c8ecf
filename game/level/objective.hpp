// objective: a trigger volume of an objective group. When the player walks
// in, the reaction of its kind runs:
//   0  reveal `nextObj` (and mark it at objective number 1)
//   1  the completion freeze, then the level clears 2.5 s later (Cleared1)
//   2  make `nextObj` usable and mark it
//   3  the hint toward the front gate, mark the gates, clean up the
//      footprints; then the trigger removes itself
// Any other collider, or any other kind, changes nothing.
#pragma once

#include <vector>

#include "engine/core/core.hpp"

namespace game {

class objective : public engine::Behaviour {
 public:
  using Object = engine::Ref<engine::SceneObject>;

  Object nextObj;        // revealed (kind 0) or made usable (kind 2)
  Object footStepBtn;    // no behaviour
  Object playerDisable;  // the player frozen by kind 1
  int32_t objectvieNo = 0;
  Object partical;  // effect shown by kind 1
  std::vector<Object> footStepArray;

  void start() override;
  void onTriggerEnter(engine::physics::Collider& other) override;
  void onTriggerExit(engine::physics::Collider& other) override;
  void Cleared1();

  static void bind(engine::ClassBuilder<objective>& b);

 private:
  // The player's body has two colliders (capsule and box): one entry of the
  // player is one reaction, however many of its colliders come in.
  std::vector<std::pair<Object, int>> mInside;
  void react();
};

}  // namespace game
