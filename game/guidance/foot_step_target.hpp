// footStepTarget: marks the object the footsteps guide leads to. Marking an
// object adds one of these and an emissionControl (its glow).
#pragma once

#include "engine/core/core.hpp"

namespace game {

class footStepTarget : public engine::Behaviour {
 public:
  int32_t index = 0;
  static void bind(engine::ClassBuilder<footStepTarget>& b);
};

// Adds a footStepTarget and an emissionControl to `object` (the target of the
// guide, and a pulsing glow so the player can spot it).
void mark(engine::SceneObject& object);

}  // namespace game
