/*
 * Looks the player up once at start and copies its world position every frame, doing nothing while
 * there is no player.
 */
#include "game/player/cam_position.hpp"

#include "game/player/player_controller.hpp"

namespace game {

using namespace engine;

void camPosition::start() {
  if (c* p = find<c>()) player = Ref<SceneObject>(p->object());
}

void camPosition::update() {
  if (SceneObject* p = player.get()) transform().setPosition(p->transform().position());
}

void camPosition::bind(ClassBuilder<camPosition>&) {}
GH_REGISTER_COMPONENT(camPosition);

}  // namespace game
