/*
 * Binds a method by name that removes the component's own object.
 */
#include "game/level/destroy.hpp"

namespace game {

// The qualifier is needed: inside this class, plain destroy names the class itself.
void destroy::destroyObj() { Behaviour::destroy(object()); }

void destroy::bind(engine::ClassBuilder<destroy>& b) {
  b.method("destroyObj", &destroy::destroyObj);
}
GH_REGISTER_COMPONENT(destroy);

}  // namespace game
