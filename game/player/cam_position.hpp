// camPosition: keeps its object on the player's position (rotation untouched).
#pragma once

#include "engine/core/core.hpp"

namespace game {

class camPosition : public engine::Behaviour {
 public:
  void start() override;
  void update() override;
  static void bind(engine::ClassBuilder<camPosition>& b);

 private:
  engine::Ref<engine::SceneObject> player;
};

}  // namespace game
