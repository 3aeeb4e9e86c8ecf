#include "engine/app/platform_services.hpp"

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

// Prints the store's own words when it could not save (read-only folder...).
int storeCommand(const Options& opts) {
  std::unique_ptr<store::SettingsStore> s =
      store::openSettingsStore(store::resolveDataDir(opts.dataDir));
  switch (opts.command) {
    case Options::Command::StoreDump:
      // Tab-separated: keys never hold control characters, so this is unambiguous.
      for (const store::StoreEntry& e : s->all()) std::printf("%s\t%d\n", e.key.c_str(), e.value);
      return 0;
    case Options::Command::StoreGet:
      if (!keyIsGood("get", opts.key)) return 2;
      std::printf("%d\n", s->getInt(opts.key));
      return 0;
    case Options::Command::StoreSet:
      if (!keyIsGood("set", opts.key)) return 2;
      s->setInt(opts.key, opts.value);
      if (!s->status().persistent()) {
        errorf("store set: not saved: {}", s->status().reason);
        return 1;
      }
      return 0;
    default: return 2;
  }
}

}  // namespace

std::string builtInConfigPath() {
  return AssetLibrary::instance().resolve("config/grinhouse.toml");
}

void providePlatformServices(Runtime& rt, const Options& opts) {
  Services& sv = rt.services();
  auto config = std::make_shared<services::Config>(
      services::Config::loadLayers(builtInConfigPath(), opts.configFile));
  for (const std::string& f : config->files()) logDebug("Settings file: " + f);
  sv.provide<services::Config>(config);

  const std::string dataDir = store::resolveDataDir(opts.dataDir);
  std::shared_ptr<store::SettingsStore> settings = store::openSettingsStore(dataDir);
  // An in-memory store has said why already.
  if (settings->status().persistent()) logf("Settings store: {}", settings->status().path);
  sv.provide<store::SettingsStore>(settings);

  if (config->getBool("analytics.enabled", true) && !dataDir.empty())
    sv.provide<services::Analytics>(std::make_shared<services::OutboxAnalytics>(
        dataDir, config->getInt("analytics.outbox_limit", 100000), kVersion));
  else
    sv.provide<services::Analytics>(std::make_shared<services::NullAnalytics>());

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

int runToolCommand(const Options& opts) {
  switch (opts.command) {
    case Options::Command::StoreDump:
    case Options::Command::StoreGet:
    case Options::Command::StoreSet: return storeCommand(opts);
    case Options::Command::AnalyticsExport:
      return services::exportEvents(store::resolveDataDir(opts.dataDir), opts.since, stdout);
    case Options::Command::Play: break;
  }
  return 2;
}

}  // namespace engine
