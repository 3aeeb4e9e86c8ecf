// AudioListener: the ears of the game — on the player's camera in the level,
// on the menu camera in the menu. One per scene; if several are enabled the
// last one enabled is used (with a warning). Sounds of every scene are heard
// through the active scene's listener (else the persistent scene's). With no
// listener at all, 3D sounds are heard from the world origin, looking +z.
//
// Main thread only.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"

namespace engine {
struct World;
}

namespace engine::audio {

class AudioSystem;

class AudioListener : public Component {
 public:
  void onEnable() override;
  void onDisable() override;
  static void bind(ClassBuilder<AudioListener>& b);

 private:
  friend class AudioSystem;
  AudioSystem* mSystem = nullptr;  // the system it is listed in (follows the object's scene)
};

// Where the world's sounds are heard from this frame.
struct ListenerPose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  const AudioListener* listener = nullptr;  // null: none enabled (world origin)

  // A world position in listener space: x right, y up, z ahead.
  Vec3 toListener(const Vec3& world) const { return glm::inverse(rotation) * (world - position); }
};
ListenerPose currentListener(const World& world);

}  // namespace engine::audio
