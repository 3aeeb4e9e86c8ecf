// The game's side of start-up: what it adds to the engine's runtime.
#pragma once

#include "engine/app/app.hpp"

namespace game {

engine::GameHooks gameHooks();

}  // namespace game
