#include "game/player/pickup.hpp"

namespace game {

void pickup::bind(engine::ClassBuilder<pickup>& b) {
  b.field("lightObject", &pickup::lightObject).field("lightObject2", &pickup::lightObject2);
}
GH_REGISTER_COMPONENT(pickup);

}  // namespace game
