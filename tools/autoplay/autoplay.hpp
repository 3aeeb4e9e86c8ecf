// The program's developer switches that need the game and the engine both:
// --autoplay (the bot), --map (the top-down map) and --pose (where the player
// stands once the level starts, for pictures). They wrap the game's hooks.
#pragma once

#include "engine/app/app.hpp"

namespace tools {

engine::GameHooks withDeveloperTools(engine::GameHooks game);

}  // namespace tools
