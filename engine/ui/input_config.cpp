/*
 * Reads the input settings into a Bindings value and a TouchControls choice. Built-in defaults
 * come first and config values are laid over them, so a missing or refused setting leaves the
 * default standing.
 */
#include "engine/ui/input_config.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/services/config.hpp"

namespace engine::ui {

namespace {
// Accepts finite values from 0 to max, zero included. Anything else is reported with its source
// and replaced by the fallback.
float positive(const services::Config& c, std::string_view key, float fallback, float max) {
  double v = c.getFloat(key, fallback);
  if (std::isfinite(v) && v >= 0 && v <= max) return static_cast<float>(v);
  warnf("{}: {} = {} refused (expected 0 to {}); using {}", c.sourceOf(key), key, v, max, fallback);
  return fallback;
}
}  // namespace

Bindings bindingsFromConfig(const services::Config& config) {
  Bindings b = defaultBindings();
  // Each action is applied on its own, so a warning can name the source of that very key; an
  // action "jump" reads "input.bindings.jump".
  for (const std::string& action : config.keysUnder("input.bindings")) {
    std::string key = "input.bindings." + action;
    applyBindings(b, {{action, config.getStringList(key)}}, config.sourceOf(key));
  }
  b.mouseSensitivity = positive(config, "input.mouse_look_scale", b.mouseSensitivity, 100);
  b.stickLookSpeed = positive(config, "input.gamepad_look_speed", b.stickLookSpeed, 100000);
  // The cap keeps the dead zone below 1, the furthest Input lets an axis go.
  b.stickDeadZone = positive(config, "input.gamepad_dead_zone", b.stickDeadZone, 0.95f);
  return b;
}

// The comparison is exact, so "Always" with a capital is refused and gives Auto.
TouchControls touchControlsFromConfig(const services::Config& config) {
  std::string v = config.getString("input.touch_controls", "auto");
  if (v == "auto") return TouchControls::Auto;
  if (v == "always") return TouchControls::Always;
  if (v == "never") return TouchControls::Never;
  warnf("{}: input.touch_controls = \"{}\" refused (expected \"auto\", \"always\" or \"never\")",
        config.sourceOf("input.touch_controls"), v);
  return TouchControls::Auto;
}

}  // namespace engine::ui
