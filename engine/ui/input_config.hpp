// The [input] table of the settings files (engine/services/config.hpp) as
// bindings: input.bindings.<action> lists of control names over the built-in
// set, and the look and stick tuning. The one place the UI reads the config.
#pragma once

#include "engine/ui/actions.hpp"
#include "engine/ui/input.hpp"

namespace engine::services {
class Config;
}

namespace engine::ui {

// defaultBindings() with what the files set laid over it. A bad name or value
// is skipped with a warning naming its file and line.
Bindings bindingsFromConfig(const services::Config& config);
// input.touch_controls: "auto", "always" or "never" (Auto when unset or bad).
TouchControls touchControlsFromConfig(const services::Config& config);

}  // namespace engine::ui
