// The declared keys of the settings files: every key the program reads, with
// its type. A module that needs a new setting adds one line to the table in
// config_schema.cpp (and the key, with a comment, to
// assets/config/grinhouse.toml). Keys ending in ".*" accept any name directly
// below that table (input bindings: one action per key).
#pragma once

#include <span>
#include <string_view>

#include "engine/services/config.hpp"

namespace engine::services {

struct ConfigKeySpec {
  std::string_view key;  // dotted path, "ads.is_print", or "input.bindings.*"
  ConfigType type;
};

std::span<const ConfigKeySpec> configSchema();
// The spec of `key` (exact match first, then a ".*" entry of its table), or null.
const ConfigKeySpec* findConfigKey(std::string_view key);

}  // namespace engine::services
