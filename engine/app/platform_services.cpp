#include "engine/app/platform_services.hpp"

#include <cstdio>
#include <memory>

#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"
#include "engine/services/config.hpp"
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

  std::shared_ptr<store::SettingsStore> settings =
      store::openSettingsStore(store::resolveDataDir(opts.dataDir));
  // An in-memory store has said why already.
  if (settings->status().persistent()) logf("Settings store: {}", settings->status().path);
  sv.provide<store::SettingsStore>(settings);
}

int runToolCommand(const Options& opts) {
  switch (opts.command) {
    case Options::Command::StoreDump:
    case Options::Command::StoreGet:
    case Options::Command::StoreSet: return storeCommand(opts);
    default: errorf("This sub-command is not available in this build"); return 2;
  }
}

}  // namespace engine
