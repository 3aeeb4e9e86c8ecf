// footstepTrigger: one footprint of the footsteps guide's trail. It is made
// hidden, well above the path; a moment later it drops onto the ground below
// it, turns toward the path corner it leads to and fades in. A footprint made
// inside a "floor" volume first rises out of it, then settles at the next
// check. The player walking over it lets it fade out.
#pragma once

#include "engine/core/core.hpp"

namespace engine::render {
class Renderer;
}

namespace game {

class footstepTrigger : public engine::Behaviour {
 public:
  bool set = true;                 // clear of every "floor" volume: free to settle
  int32_t index = 0;               // running number in its trail, from 0
  engine::Vec3 lookAtPosition{0};  // the path corner this footprint leads to
  float heightOffset = 0.1f;       // rise per physics step inside a "floor" volume
  engine::LayerMask ground;        // what the settling ray may land on
  // Peak brightness of the print (the alpha of its material's colour).
  float opacity = 1;

  void awake() override;
  void start() override;
  void onTriggerEnter(engine::physics::Collider& other) override;
  void onTriggerStay(engine::physics::Collider& other) override;
  void onTriggerExit(engine::physics::Collider& other) override;

  // Settles the footprint onto the ground and shows it (see the class comment).
  void checkPos();
  // Fades the print out and removes it (the player has reached it).
  void fadeAway();
  bool settled() const { return mSettled; }
  bool fading() const { return mFadingOut; }

  static void bind(engine::ClassBuilder<footstepTrigger>& b);

 private:
  engine::Routine fade(float from, float to, float seconds, bool destroyAfter);
  void setBrightness(float level);
  engine::render::Renderer* print() const;

  bool mSettled = false, mFadingOut = false;
};

}  // namespace game
