// Start-up of the platform services (settings store, settings files, ...)
// and the sub-commands that work on them without running the game
// (`grinhouse store dump|get|set`, `grinhouse analytics export`).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/options.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine {
class AssetLibrary;
}
namespace engine::services {
class Config;
class Analytics;
}  // namespace engine::services
namespace engine::store {
class SettingsStore;
}

namespace engine {

// What a run keeps on disk, opened: the Config (the shipped file, the
// player's, --config), the SettingsStore (in --data-dir, $GRINHOUSE_DATA_DIR
// or the XDG data folder) and the analytics outbox beside it. Made on any
// thread (the program opens them while its window opens), then handed over
// to the main thread, which alone uses them.
struct StoredServices {
  std::shared_ptr<services::Config> config;
  std::shared_ptr<store::SettingsStore> settings;
  std::shared_ptr<services::Analytics> analytics;
};
StoredServices openStoredServices(const AssetLibrary& assets, const Options& opts);

// Provides the services of a run to the runtime: the stored ones (opened
// now unless given) and the rest (ads, reachability, clock, links...).
void providePlatformServices(Runtime& rt, const Options& opts,
                             std::optional<StoredServices> stored = std::nullopt);

// Runs a sub-command other than Play; returns the program's exit code
// (0 done, 1 the store could not do it or did not read its file, 2 bad
// input). `storeKeys`: what `store set` accepts without --force.
int runToolCommand(const Options& opts, const std::vector<StoreKeyRule>& storeKeys = {});

// The shipped settings file, config/grinhouse.toml under the asset folder.
std::string builtInConfigPath(const AssetLibrary& assets);

}  // namespace engine
