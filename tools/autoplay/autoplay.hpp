// The program's developer switches that need the game and the engine both:
// --autoplay (the bot), --map (the top-down map), --pose (where the player
// stands once the level starts, for pictures) and --ad-drill (a road through
// the house ads, ad_drill.hpp). They wrap the game's hooks.
#pragma once

#include "engine/app/app.hpp"

namespace tools {

engine::GameHooks withDeveloperTools(const engine::GameHooks& game);

}  // namespace tools
