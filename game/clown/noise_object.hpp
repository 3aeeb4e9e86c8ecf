// noiseObject: a prop that betrays the player (stacked trays, bottles). Bumped
// into, it falls under physics, makes its noise, tells the player in red that
// the clown has been alerted and sends the clown to search there; it is gone
// 2 seconds later. Some props react to any touch, others only to a player who
// sprints into them. The prop carries a collider that reports contacts, a
// rigid body kinematic until the noise and an audio source with the noise.
#pragma once

#include "engine/core/core.hpp"

namespace game {

class noiseObject : public engine::Behaviour {
 public:
  // 0: any touch by the player; 1: only a touch while the player sprints;
  // any other value: never.
  int32_t type = 0;

  void onCollisionEnter(const engine::physics::Collision& collision) override;

  bool spent() const { return broken; }

  static void bind(engine::ClassBuilder<noiseObject>& b);

 private:
  engine::Routine vanish();
  bool broken = false;
};

}  // namespace game
