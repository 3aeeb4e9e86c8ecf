#include "game/game_app.hpp"

namespace game {

engine::GameHooks gameHooks() {
  engine::GameHooks hooks;
  hooks.start = [](engine::Runtime&, const engine::Options&) { return 0; };
  return hooks;
}

}  // namespace game
