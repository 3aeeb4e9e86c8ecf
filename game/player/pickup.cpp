/*
 * Passes the animation's grab on to the player controller, whose pickObject drops a held item or
 * takes the one in view.
 */
#include "game/player/pickup.hpp"

#include "game/player/player_controller.hpp"

namespace game {

void pickup::pickUp() {
  if (c* player = find<c>()) player->pickObject();
}

void pickup::bind(engine::ClassBuilder<pickup>& b) {
  b.field("lightObject", &pickup::lightObject).field("lightObject2", &pickup::lightObject2);
  b.method("pickUp", &pickup::pickUp);
}
GH_REGISTER_COMPONENT(pickup);

}  // namespace game
