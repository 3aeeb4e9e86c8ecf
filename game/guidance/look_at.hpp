// lookAt: keeps its object turned toward `player` (forward axis at it, the
// world's up as up), every frame.
#pragma once

#include "engine/core/core.hpp"

namespace game {

class lookAt : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> player;

  void update() override;
  static void bind(engine::ClassBuilder<lookAt>& b);
};

}  // namespace game
