// The engine a run needs, in one place: the platform services, the renderer
// (GL with a window, else the null renderer), UI and input, sound and the
// scene manager with the build list. The program, the tools and the game's
// tests all start the engine through installEngine(), so a test runs the
// same engine the player does.
#pragma once

#include <memory>

#include "engine/app/options.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine {

class Platform;

// Sets up `rt` for a run with these options; `platform` is the open window
// (nullptr: headless). False, with a log line, when the build list cannot be
// read (nothing can run then).
bool installEngine(Runtime& rt, const Options& opts, const std::shared_ptr<Platform>& platform);

}  // namespace engine
