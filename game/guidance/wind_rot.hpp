// wind_rot: turns its object slowly about its own up axis, as the wind turns
// a roof vent: 3 degrees a second of game time (still while paused).
#pragma once

#include "engine/core/core.hpp"

namespace game {

class wind_rot : public engine::Behaviour {
 public:
  static constexpr float kDegreesPerSecond = 3;

  void update() override;
  static void bind(engine::ClassBuilder<wind_rot>& b);
};

}  // namespace game
