// lightning: a light that misbehaves. Type 0 blinks: every `delay` seconds a
// light at full intensity goes out and an unlit one comes on (any other
// intensity is left alone). Any other type blacks out: on for `delay`, off
// for four times that, and while it is dark `clown` (a figure) jumps to one
// of the places in `pos`, so each time the light returns it stands elsewhere.
#pragma once

#include <vector>

#include "engine/core/core.hpp"

namespace engine::render {
class Light;
}

namespace game {

class lightning : public engine::Behaviour {
 public:
  float delay = 0.5f;  // seconds of game time
  int32_t type = 0;    // 0 blink; other: blackout-and-move
  int32_t index = 0;   // the place chosen last
  engine::Ref<engine::SceneObject> clown;
  std::vector<engine::Ref<engine::SceneObject>> pos;
  // Shown while the light is on (a lamp's glowing tube); may be left empty.
  engine::Ref<engine::SceneObject> bulb;

  void start() override;
  engine::Routine lighFluctuate();

  static void bind(engine::ClassBuilder<lightning>& b);

 private:
  void setIntensity(float v);
  engine::Ref<engine::render::Light> light1;
};

}  // namespace game
