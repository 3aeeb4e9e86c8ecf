/*
 * A constant table pairs each settings key with the type its value must have, and two functions
 * expose it: one hands out the whole table, the other looks up a single key. A lookup tries the
 * key as written first and a wildcard entry of its table second, so an exact entry wins over a
 * wildcard. The table lives as long as the program and never changes, so the span and pointers
 * given out stay valid and need no lock.
 */
#include "engine/services/config_schema.hpp"

#include <array>

namespace engine::services {

namespace {

using T = ConfigType;

// Keep in step with assets/config/grinhouse.toml, which documents each key.
constexpr std::array kSchema{
    // Ads: the controller's switches.
    ConfigKeySpec{"ads.enabled", T::Bool},
    ConfigKeySpec{"ads.test_ads", T::Bool},
    ConfigKeySpec{"ads.is_print", T::Bool},
    ConfigKeySpec{"ads.show_banner_from_game_launching", T::Bool},
    ConfigKeySpec{"ads.is_app_open_ad", T::Bool},
    ConfigKeySpec{"ads.ram_range_to_restrict_ads", T::Int},
    ConfigKeySpec{"ads.banner_position", T::String},
    ConfigKeySpec{"ads.rec_banner_position", T::String},
    ConfigKeySpec{"ads.keyword", T::String},
    ConfigKeySpec{"ads.ask_consent", T::Bool},
    ConfigKeySpec{"ads.hold_while_playing", T::Bool},
    // Ads: the house ads the game ships with.
    ConfigKeySpec{"ads.house.fail_loads", T::Bool},
    ConfigKeySpec{"ads.house.load_seconds", T::Float},
    ConfigKeySpec{"ads.house.rewarded_seconds", T::Float},
    ConfigKeySpec{"ads.house.close_after_seconds", T::Float},
    ConfigKeySpec{"ads.house.banner_rotate_seconds", T::Float},
    // Ads: identifier sets.
    ConfigKeySpec{"ads.release.app_id", T::String},
    ConfigKeySpec{"ads.release.banner", T::String},
    ConfigKeySpec{"ads.release.interstitial", T::String},
    ConfigKeySpec{"ads.release.rewarded", T::String},
    ConfigKeySpec{"ads.release.app_open", T::String},
    ConfigKeySpec{"ads.test.app_id", T::String},
    ConfigKeySpec{"ads.test.banner", T::String},
    ConfigKeySpec{"ads.test.interstitial", T::String},
    ConfigKeySpec{"ads.test.rewarded", T::String},
    ConfigKeySpec{"ads.test.app_open", T::String},
    // Outbound links.
    ConfigKeySpec{"links.store_page", T::String},
    ConfigKeySpec{"links.developer_page", T::String},
    ConfigKeySpec{"links.privacy_policy", T::String},
    ConfigKeySpec{"links.facebook", T::String},
    ConfigKeySpec{"links.youtube", T::String},
    ConfigKeySpec{"links.instagram", T::String},
    ConfigKeySpec{"links.twitter", T::String},
    ConfigKeySpec{"links.promoted_apps", T::StringList},
    // Analytics outbox.
    ConfigKeySpec{"analytics.enabled", T::Bool},
    ConfigKeySpec{"analytics.outbox_limit", T::Int},
    // Input: one action per key, each a list of key or button names.
    ConfigKeySpec{"input.bindings.*", T::StringList},
    ConfigKeySpec{"input.mouse_look_scale", T::Float},
    ConfigKeySpec{"input.gamepad_look_speed", T::Float},
    ConfigKeySpec{"input.gamepad_dead_zone", T::Float},
    ConfigKeySpec{"input.touch_controls", T::String},
};

}  // namespace

std::span<const ConfigKeySpec> configSchema() { return kSchema; }

const ConfigKeySpec* findConfigKey(std::string_view key) {
  for (const ConfigKeySpec& s : kSchema)
    if (s.key == key) return &s;
  // The last dot is the split, so a wildcard covers one level below its table.
  // "input.bindings.jump" gives the table "input.bindings" and matches "input.bindings.*";
  // "input.bindings.jump.alt" gives "input.bindings.jump" and finds nothing. A key without a dot
  // has no table to try.
  size_t dot = key.rfind('.');
  if (dot == std::string_view::npos) return nullptr;
  std::string_view table = key.substr(0, dot);
  for (const ConfigKeySpec& s : kSchema) {
    std::string_view k = s.key;
    // The 2 is the length of ".*". The size test comes first so that the second substr() starts
    // inside the string; a start past the end would throw.
    if (k.size() == table.size() + 2 && k.substr(0, table.size()) == table &&
        k.substr(table.size()) == ".*")
      return &s;
  }
  return nullptr;
}

}  // namespace engine::services
