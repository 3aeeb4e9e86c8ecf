// footStepTarget: marks the object the footsteps guide leads to. Marking an
// object adds one of these and an emissionControl (its glow). A marker going
// away (the guide lays its trail, the item is picked up) resets the guide;
// the trail already laid stays.
#pragma once

#include "engine/core/core.hpp"

namespace game {

class footStepTarget : public engine::Behaviour {
 public:
  int32_t index = 0;
  void onDestroy() override;
  static void bind(engine::ClassBuilder<footStepTarget>& b);
};

// Adds a footStepTarget and an emissionControl to `object` (the target of the
// guide, and a pulsing glow so the player can spot it).
void mark(engine::SceneObject& object);

}  // namespace game
