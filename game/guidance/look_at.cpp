#include "game/guidance/look_at.hpp"

namespace game {

using namespace engine;

void lookAt::update() {
  SceneObject* p = player.get();
  if (!p) return;
  const Vec3 at = p->transform().position();
  // Standing on the target, there is no way to face.
  if (glm::length(at - transform().position()) > 1e-4f) transform().lookAt(at);
}

void lookAt::bind(ClassBuilder<lookAt>& b) { b.field("player", &lookAt::player); }
GH_REGISTER_COMPONENT(lookAt);

}  // namespace game
