/*
 * Runs the sub-commands that work on stored data, and opens and registers the services of a game
 * run. A store command checks its key and value before the store is opened, so refused input
 * touches no file, and the outcome becomes the exit code. For a run, openStoredServices() can work
 * ahead without a Runtime, and providePlatformServices() later registers its result with the
 * remaining services. Both routes resolve the data folder in the same way, so equal options lead
 * to the same store.
 */
#include "engine/app/platform_services.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/app/version.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/analytics_export.hpp"
#include "engine/services/app_control.hpp"
#include "engine/services/config.hpp"
#include "engine/services/local_clock.hpp"
#include "engine/services/main_thread.hpp"
#include "engine/services/no_ad_service.hpp"
#include "engine/services/reachability.hpp"
#include "engine/services/system_info.hpp"
#include "engine/services/url_opener.hpp"
#include "engine/store/sqlite_store.hpp"

namespace engine {

namespace {

bool keyIsGood(const char* command, const std::string& key) {
  store::KeyProblem p = store::checkKey(key);
  if (p == store::KeyProblem::None) return true;
  errorf("store {}: refused key {}: {}", command, store::quoteKey(key), store::describe(p));
  return false;
}

// The game's rules for `store set` (a typo would otherwise store junk the
// game then reads as progress).
bool valueIsAllowed(const Options& opts, const std::vector<StoreKeyRule>& rules) {
  // Skips only the game's rules: storeCommand() has already run keyIsGood(), which --force does
  // not switch off.
  if (opts.force) return true;
  auto rule = std::find_if(rules.begin(), rules.end(),
                           [&](const StoreKeyRule& r) { return r.key == opts.key; });
  // With an empty rule list, the default of runToolCommand(), each key ends here unless it is
  // forced.
  if (rule == rules.end()) {
    errorf("store set: {} is not a key of the game's record; --force stores it anyway",
           store::quoteKey(opts.key));
    return false;
  }
  // Both ends are allowed: a rule of 0 to 10 takes 0 and 10 and refuses 11.
  if (opts.value < rule->min || opts.value > rule->max) {
    errorf("store set: {} holds {} to {}, not {}; --force stores it anyway",
           store::quoteKey(opts.key), rule->min, rule->max, opts.value);
    return false;
  }
  return true;
}

// `store dump` stands for the file it was asked about: anything else is a failure.
bool readTheFile(const store::StoreStatus& st) {
  // Tested apart from persistence, so a store that was recovered fails the dump even when it is
  // persistent again.
  if (!st.recovery.empty()) {
    errorf("store dump: the file was not read as it was: {}", st.recovery);
    return false;
  }
  if (!st.persistent()) {
    errorf("store dump: the store runs in memory ({}); what is shown may not be the file's",
           st.reason);
    return false;
  }
  return true;
}

// Prints the store's own words when it could not save (read-only folder...).
int storeCommand(const Options& opts, const std::vector<StoreKeyRule>& rules) {
  if (opts.command == Options::Command::StoreSet &&
      (!keyIsGood("set", opts.key) || !valueIsAllowed(opts, rules)))
    return 2;
  if (opts.command == Options::Command::StoreGet && !keyIsGood("get", opts.key)) return 2;
  std::unique_ptr<store::SettingsStore> s =
      store::openSettingsStore(store::resolveDataDir(opts.dataDir));
  switch (opts.command) {
    case Options::Command::StoreDump:
      // Tab-separated: keys never hold control characters, so this is unambiguous.
      for (const store::StoreEntry& e : s->all()) std::printf("%s\t%d\n", e.key.c_str(), e.value);
      // The entries are printed before the status is judged, so a dump that ends with code 1 has
      // still shown what the store held.
      return readTheFile(s->status()) ? 0 : 1;
    case Options::Command::StoreGet: std::printf("%d\n", s->getInt(opts.key)); return 0;
    case Options::Command::StoreSet:
      s->setInt(opts.key, opts.value);
      // Asked after the write, so the answer also covers a store that could not keep this value.
      if (!s->status().persistent()) {
        errorf("store set: not saved: {}", s->status().reason);
        return 1;
      }
      return 0;
    default: return 2;
  }
}

}  // namespace

std::string builtInConfigPath(const AssetLibrary& assets) {
  return assets.resolve("config/grinhouse.toml");
}

StoredServices openStoredServices(const AssetLibrary& assets, const Options& opts) {
  StoredServices out;
  // The player's extra file is passed beside the built-in one; an empty opts.configFile is handed
  // on as it is.
  out.config = std::make_shared<services::Config>(
      services::Config::loadLayers(builtInConfigPath(assets), opts.configFile));
  for (const std::string& f : out.config->files()) logDebug("Settings file: " + f);
  const std::string dataDir = store::resolveDataDir(opts.dataDir);
  out.settings = store::openSettingsStore(dataDir);
  // An in-memory store has said why already.
  if (out.settings->status().persistent()) logf("Settings store: {}", out.settings->status().path);
  // Analytics are on unless the settings say otherwise. When they are off, or there is no data
  // folder to write to, a null service stands in, so callers find an Analytics object in either
  // case.
  if (out.config->getBool("analytics.enabled", true) && !dataDir.empty())
    out.analytics = std::make_shared<services::OutboxAnalytics>(
        dataDir, out.config->getInt("analytics.outbox_limit", 100000), kVersion);
  else
    out.analytics = std::make_shared<services::NullAnalytics>();
  return out;
}

void providePlatformServices(Runtime& rt, const Options& opts,
                             std::optional<StoredServices> stored) {
  Services& sv = rt.services();
  // Services opened ahead of time are used as they are; otherwise they are opened here. From this
  // line on `stored` holds a value, which the dereferences below need.
  if (!stored) stored = openStoredServices(sv.require<AssetLibrary>(), opts);
  const std::shared_ptr<services::Config> config = stored->config;
  sv.provide<services::Config>(config);
  sv.provide<store::SettingsStore>(stored->settings);
  sv.provide<services::Analytics>(stored->analytics);

  // Installed before the ad service, which is given this executor.
  auto executor = services::MainThreadExecutor::install(rt);
  // The game replaces this with its house-ad service when it starts.
  sv.provide<services::AdService>(std::make_shared<services::NoAdService>(executor));
  sv.provide<services::NetworkReachability>(std::make_shared<services::SystemReachability>());
  sv.provide<services::SystemInfo>(std::make_shared<services::ProcSystemInfo>());
  sv.provide<services::LocalClock>(std::make_shared<services::SystemLocalClock>());
  sv.provide<services::UrlOpener>(
      std::make_shared<services::DesktopUrlOpener>(config->linkAddresses()));
  sv.provide<services::AppControl>(std::make_shared<services::RuntimeAppControl>(rt));
}

int runToolCommand(const Options& opts, const std::vector<StoreKeyRule>& storeKeys) {
  switch (opts.command) {
    case Options::Command::StoreDump:
    case Options::Command::StoreGet:
    case Options::Command::StoreSet: return storeCommand(opts, storeKeys);
    case Options::Command::AnalyticsExport:
      return services::exportEvents(store::resolveDataDir(opts.dataDir), opts.since, stdout);
    case Options::Command::Play: break;
  }
  // Play is not a tool command, so it counts as bad input here.
  return 2;
}

}  // namespace engine
