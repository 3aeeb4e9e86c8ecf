// The [input] table of the settings files (engine/services/config.hpp) as
// bindings: input.bindings.<action> lists of control names over the built-in
// set, and the look and stick tuning. The one place the UI reads the config.
#pragma once

#include "engine/ui/actions.hpp"

namespace engine::services {
class Config;
}

namespace engine::ui {

// defaultBindings() with what the files set laid over it. A bad name or value
// is skipped with a warning naming its file and line.
Bindings bindingsFromConfig(const services::Config& config);

}  // namespace engine::ui
