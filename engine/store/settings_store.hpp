// SettingsStore: the game's persistent integers by string key (the progress
// record: "LevelNo", "gems", ...). The game uses getInt and setInt only; a
// key never written reads 0. Every setInt is saved before it returns — the
// game never asks to save, and a killed process loses nothing it was told
// was stored. Tools and tests also read all() and status().
//
// Implementations: SqliteSettingsStore (the real one, sqlite_store.hpp) and
// MemorySettingsStore (tests, and the fallback when the data folder cannot be
// written). openSettingsStore() picks one and never fails.
//
// Keys are plain text: 1 to kMaxKeyLength bytes of UTF-8 without control
// characters. Any other key is refused with one log line naming it (a read
// gives 0, a write is dropped), so a typo in a scene cannot create junk.
//
// Threading: main thread only (the game's one thread of control).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine::store {

inline constexpr size_t kMaxKeyLength = 128;

enum class KeyProblem { None, Empty, TooLong, ControlCharacter, NotUtf8 };
KeyProblem checkKey(std::string_view key);
// The same rules with another length limit (analytics event names).
KeyProblem checkText(std::string_view text, size_t maxLength);
std::string_view describe(KeyProblem problem);
// The key as a log line can show it: quoted, control bytes as \xNN.
std::string quoteKey(std::string_view key);

struct StoreEntry {
  std::string key;
  int32_t value = 0;
  friend bool operator==(const StoreEntry&, const StoreEntry&) = default;
};

enum class StoreMode {
  Persistent,  // every write reaches the database file
  InMemory,    // nothing is saved past this session (see reason)
};

// What the UI can tell the player about the store.
struct StoreStatus {
  StoreMode mode = StoreMode::InMemory;
  std::string path;      // the database file (empty when there never was one)
  std::string reason;    // InMemory: why nothing is saved ("the data folder ... is read-only")
  std::string recovery;  // the file was damaged at open: what was done about it
  // Neither the file nor its last good copy could be read: the progress
  // started over (the game tells the player once).
  bool progressReset = false;
  bool persistent() const { return mode == StoreMode::Persistent; }
};

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  SettingsStore() = default;
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The value under `key`, 0 when it was never written (or the key is refused).
  int32_t getInt(std::string_view key);
  // Stores `value` under `key`; saved when this returns.
  void setInt(std::string_view key, int32_t value);

  // Engine side: every key and value, sorted by key.
  virtual std::vector<StoreEntry> all() = 0;
  virtual const StoreStatus& status() const = 0;

 protected:
  virtual int32_t readInt(std::string_view key) = 0;
  virtual void writeInt(std::string_view key, int32_t value) = 0;

 private:
  bool accept(std::string_view key, const char* action);
  std::set<std::string, std::less<>> mWarnedKeys;  // one line per refused key
};

}  // namespace engine::store
