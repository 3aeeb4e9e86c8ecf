// look: turns the player's body left and right and tilts the camera up and
// down from the touch look field's drag (and, on desktop, from the mouse or
// the right stick through the action layer).
#pragma once

#include "engine/core/core.hpp"

namespace game {

class FixedTouchField;

class look : public engine::Behaviour {
 public:
  // Drags slower than this (screen pixels a second) are a resting finger's
  // jitter, not a look: 1.5 px a frame at 60 frames a second.
  static constexpr float kDeadZone = 90;

  engine::Ref<engine::SceneObject> player;   // the body, which carries c
  engine::Ref<engine::SceneObject> cameraT;  // the first-person camera, a child of the body
  float speed = 5;                           // look sensitivity
  engine::Ref<FixedTouchField> fixedTouch;

  void update() override;
  float pitch() const { return rotationX; }
  // Tilts the camera now, within the look's limits.
  void setPitch(float degrees);

  static void bind(engine::ClassBuilder<look>& b);

 private:
  float rotationX = 0;  // camera pitch in degrees, positive looks down
};

}  // namespace game
