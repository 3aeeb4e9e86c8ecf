// pickup: on each of the player's hands models, the visible parts of the
// light that model holds (hidden while the player hides), and the relay the
// hands' pick-up animation calls at the moment of the grab (pickUp).
#pragma once

#include "engine/core/core.hpp"

namespace game {

class pickup : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> lightObject,
      lightObject2;  // lightObject may be empty (no light)
  // The grab: the player controller takes or lets go of the item.
  void pickUp();
  static void bind(engine::ClassBuilder<pickup>& b);
};

}  // namespace game
