// The settings store on disk: <data folder>/settings.db, an SQLite database
// in WAL mode with synchronous=NORMAL. Each setInt is one committed
// transaction (about 30 us here), so a killed process keeps every value it
// was told was stored; a power cut may lose the newest ones but never
// damages the file. Reads go to the database, so they always see the latest
// write, also one made by `grinhouse store set` in another process.
//
// Opening checks the file (PRAGMA quick_check). A file that is not a
// database, fails the check, or belongs to another program is moved aside
// as settings.db.corrupt-<UTC time> (the newest 3 such files are kept), the
// last good copy settings.db.bak is checked and restored, and one log line
// says what happened (status().recovery says it too). A missing file with a
// copy beside it is restored the same way. When the copy cannot be put back
// (a full disk), the session runs in memory with the copy's values and the
// copy stays. When neither can be read, the store starts empty and
// status().progressReset says so. After a clean open the .bak copy is
// refreshed: written under a name of this process's own, checked, synced
// and renamed, so concurrent opens never leave it empty or half written. A
// folder that cannot be written gives an in-memory store for the session,
// with the values that could still be read, one log line, and a status that
// says so. A write that fails later does the same from then on.
//
// Threading: main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/store/settings_store.hpp"

namespace engine::store {

inline constexpr const char* kSettingsFileName = "settings.db";

// Where the game keeps its data: `override` (--data-dir) when not empty, else
// $GRINHOUSE_DATA_DIR, else $XDG_DATA_HOME/grinhouse (when absolute), else
// ~/.local/share/grinhouse. Empty when none of these is set.
std::string resolveDataDir(std::string_view override);

// Opens <dataDir>/settings.db as described above. Never fails: the store it
// returns may be an in-memory one, and its status() says so.
std::unique_ptr<SettingsStore> openSettingsStore(const std::string& dataDir);

class SqliteSettingsStore : public SettingsStore {
 public:
  ~SqliteSettingsStore() override;

  std::vector<StoreEntry> all() override;
  const StoreStatus& status() const override;
  // PRAGMA integrity_check: "ok" or the problems found (tools and tests).
  std::string checkIntegrity();

 protected:
  int32_t readInt(std::string_view key) override;
  void writeInt(std::string_view key, int32_t value) override;

 private:
  struct Impl;
  explicit SqliteSettingsStore(std::unique_ptr<Impl> impl);
  friend std::unique_ptr<SettingsStore> openSettingsStore(const std::string& dataDir);
  void fail(const char* operation);

  std::unique_ptr<Impl> mImpl;
};

}  // namespace engine::store
