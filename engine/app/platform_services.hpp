// Start-up of the platform services (settings store, settings files, ...)
// and the sub-commands that work on them without running the game
// (`grinhouse store dump|get|set`, `grinhouse analytics export`).
#pragma once

#include <vector>

#include "engine/app/options.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine {
class AssetLibrary;
}

namespace engine {

// Creates the services of a run and provides them to the runtime: the
// SettingsStore (in --data-dir, $GRINHOUSE_DATA_DIR or the XDG data folder)
// and the Config (the shipped file, the player's, --config).
void providePlatformServices(Runtime& rt, const Options& opts);

// Runs a sub-command other than Play; returns the program's exit code
// (0 done, 1 the store could not do it or did not read its file, 2 bad
// input). `storeKeys`: what `store set` accepts without --force.
int runToolCommand(const Options& opts, const std::vector<StoreKeyRule>& storeKeys = {});

// The shipped settings file, config/grinhouse.toml under the asset folder.
std::string builtInConfigPath(const AssetLibrary& assets);

}  // namespace engine
