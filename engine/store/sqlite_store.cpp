/*
 * Opens the settings database, repairs it from its .bak copy when needed, and serves reads and
 * writes through prepared statements. openSettingsStore() goes from folder checks to opening, then
 * recovery, then starting the checkpointer, and turns to inMemory() where the file cannot be used.
 * Afterwards Impl holds either a live database or, once fail() has run, a memory store in
 * `fallback`, which readInt(), writeInt(), all() and status() ask first. That switch is one way
 * for the life of the object.
 */
#include "engine/store/sqlite_store.hpp"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/store/internal/checkpointer.hpp"
#include "engine/store/internal/sqlite_db.hpp"
#include "engine/store/internal/store_files.hpp"
#include "engine/store/memory_store.hpp"

namespace engine::store {

namespace fs = std::filesystem;
using internal::Db;
using internal::Statement;

namespace {

// 'GRNS' in the header marks the file as ours (PRAGMA application_id).
constexpr internal::FileKind kSettingsKind{
    0x47524e53, 1,
    "CREATE TABLE settings ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  value INTEGER NOT NULL CHECK (value BETWEEN -2147483648 AND 2147483647)"
    ") STRICT, WITHOUT ROWID;",
    "settings store"};
constexpr const char* kSelectOne = "SELECT value FROM settings WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
// SQLite's default collation compares bytes, so this order matches that of the map in
// MemorySettingsStore.
constexpr const char* kSelectAll = "SELECT key, value FROM settings ORDER BY key";

using internal::FileState;
struct OpenResult {
  FileState outcome = FileState::Ok;
  std::string reason;
};

// Resets the statement first so that the listing starts at the first row, and again at the end so
// that no read transaction stays open. A step that fails ends the loop just as the last row does,
// and the rows read so far are returned.
std::vector<StoreEntry> readAll(Statement& st) {
  std::vector<StoreEntry> out;
  sqlite3_reset(st.get());
  while (sqlite3_step(st.get()) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st.get(), 0);
    out.push_back({k ? reinterpret_cast<const char*>(k) : "",
                   static_cast<int32_t>(sqlite3_column_int64(st.get(), 1))});
  }
  sqlite3_reset(st.get());
  return out;
}

// `path` as an SQLite file: URI (RFC 3986: everything but unreserved
// characters and '/' percent-encoded).
std::string fileUri(const std::string& path, const char* query) {
  std::string uri = "file:";
  // The loop variable is unsigned because std::isalnum must not get a negative value. With the
  // query "immutable=1", the path "/a b?" becomes "file:/a%20b%3F?immutable=1", so a question mark
  // in a file name cannot start the query part.
  for (unsigned char c : path) {
    bool plain = std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    uri += plain ? std::string(1, static_cast<char>(c)) : fmt::format("%{:02X}", c);
  }
  return uri + "?" + query;
}

// Whatever can still be read from `path` without writing anything. A WAL
// database wants to write its index file even to read; in a read-only
// folder it is opened as immutable (after a clean close it has no log to
// miss).
std::vector<StoreEntry> readWhatWeCan(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return {};
  // The ordinary open comes first because an immutable one ignores the WAL and would miss values
  // still in it. Preparing the query is part of the attempt, since SQLite may report an unreadable
  // file only then.
  for (bool immutable : {false, true}) {
    Db db;
    int rc = immutable
                 ? db.open(fileUri(path, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)
                 : db.open(path, SQLITE_OPEN_READONLY);
    // Declared after db, so it is destroyed before the connection it belongs to.
    Statement st;
    if (rc != SQLITE_OK || st.prepare(db, kSelectAll) != SQLITE_OK) continue;
    return readAll(st);
  }
  return {};
}

std::string fileTimeUtc(const std::string& path) {
  std::error_code ec;
  auto t = fs::last_write_time(path, ec);
  if (ec) return "at an unknown time";
  // Cut to whole seconds, because %S would print a fraction for a finer clock.
  auto sys = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(t));
  return fmt::format("{:%Y-%m-%d %H:%M:%S} UTC", sys);
}

}  // namespace

struct SqliteSettingsStore::Impl {
  internal::Checkpointer checkpointer;
  Db db;
  Statement get, set, all;
  StoreStatus status;
  // After a failure mid-session: the store of the rest of the session.
  std::unique_ptr<MemorySettingsStore> fallback;

  ~Impl() { closeAll(); }

  OpenResult open(const std::string& path) {
    // An empty file counts as damage only when a .bak copy exists; otherwise it is taken as a new
    // store.
    internal::FileOpen f = internal::openChecked(db, path, kSettingsKind, /*emptyIsDamage=*/
                                                 fs::exists(path + ".bak"));
    if (f.state != FileState::Ok) return {f.state, f.reason};
    // Preparing the statements also checks the schema: a missing table or column makes it fail,
    // and the caller then goes into recovery.
    if (get.prepare(db, kSelectOne) != SQLITE_OK || set.prepare(db, kUpsert) != SQLITE_OK ||
        all.prepare(db, kSelectAll) != SQLITE_OK)
      return {FileState::Damaged, "its settings table is missing or malformed: " + db.errorText()};
    return {};
  }

  // The checkpointer stops first, while the connection it was started with is still open, and the
  // statements go before the close because sqlite3_close refuses a connection that still has some.
  // This runs again from the destructor after fail() or a recovery, so each step must bear being
  // repeated.
  void closeAll() {
    checkpointer.stop();
    get.finalize();
    set.finalize();
    all.finalize();
    db.close();
  }
};

std::string resolveDataDir(std::string_view override) {
  if (!override.empty()) return std::string(override);
  // A variable set to an empty string counts as unset, here and for the two below.
  if (const char* d = std::getenv("GRINHOUSE_DATA_DIR"); d && *d) return d;
  // The XDG rule: a relative XDG_DATA_HOME is ignored.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && fs::path(x).is_absolute())
    return (fs::path(x) / "grinhouse").string();
  if (const char* h = std::getenv("HOME"); h && *h)
    return (fs::path(h) / ".local" / "share" / "grinhouse").string();
  return {};
}

namespace {

// What putting the last good copy back in place of the live file came to.
struct Restore {
  enum class Outcome { Restored, NoCopy, CopyDamaged, CopyFailed } outcome;
  std::string text;
};

// Checks the copy before using it, so a bad .bak does not replace the live file. The outcome tells
// openSettingsStore() whether progress was lost, and the text becomes the second half of the
// recovery message.
Restore restoreLastGoodCopy(const std::string& path, const std::string& bak) {
  std::error_code ec;
  if (!fs::exists(bak, ec))
    return {Restore::Outcome::NoCopy, "there is no earlier good copy, so the store starts empty"};
  if (std::string why = internal::checkCopy(bak, kSettingsKind); !why.empty()) {
    std::string error;
    std::string aside = internal::moveAside(bak, error);
    return {
        Restore::Outcome::CopyDamaged,
        fmt::format("the copy {} is damaged too ({}; {}), so the store starts empty", bak, why,
                    aside.empty() ? "it cannot be moved aside: " + error : "moved to " + aside)};
  }
  std::string saved = fileTimeUtc(bak), error;
  if (!internal::copyFile(bak, path, kSettingsKind, error))
    return {Restore::Outcome::CopyFailed,
            fmt::format("the last good copy {} (saved {}) cannot be put back ({}); it is kept, "
                        "and this session runs in memory with its values",
                        bak, saved, error)};
  return {Restore::Outcome::Restored,
          fmt::format("restored the last good copy {} (saved {})", bak, saved)};
}

std::unique_ptr<SettingsStore> inMemory(std::vector<StoreEntry> values, std::string path,
                                        std::string reason, std::string recovery = {},
                                        bool progressReset = false) {
  StoreStatus s;
  s.mode = StoreMode::InMemory;
  s.path = std::move(path);
  s.reason = std::move(reason);
  s.recovery = std::move(recovery);
  s.progressReset = progressReset;
  // Logged before the return below moves the status, and its reason with it, into the store.
  warnf("Settings store: {}; settings are kept in memory for this session and will not be saved",
        s.reason);
  return std::make_unique<MemorySettingsStore>(std::move(values), std::move(s));
}

}  // namespace

std::unique_ptr<SettingsStore> openSettingsStore(const std::string& dataDir) {
  if (dataDir.empty())
    return inMemory({}, {},
                    "there is no data folder (none of --data-dir, GRINHOUSE_DATA_DIR, "
                    "XDG_DATA_HOME and HOME is set)");
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec || !fs::is_directory(dataDir, ec))
    return inMemory({}, {},
                    fmt::format("cannot create the data folder {} ({})", dataDir,
                                ec ? ec.message() : "a file of that name is in the way"));
  const std::string path = (fs::path(dataDir) / kSettingsFileName).string();
  const std::string bak = path + ".bak";
  // Tested before the steps that delete, rename or create files in the folder, so a read-only
  // folder is only read from.
  if (::access(dataDir.c_str(), W_OK) != 0)
    return inMemory(readWhatWeCan(path), path,
                    fmt::format("the data folder {} is read-only", dataDir));
  internal::removeStaleTemporaries(path);
  internal::removeStaleTemporaries(bak);

  auto impl = std::make_unique<SqliteSettingsStore::Impl>();
  std::string recovery, damage;
  bool progressReset = false;
  // No file but its last good copy: an earlier start could not put the copy back.
  const bool missing = !fs::exists(path, ec) && fs::exists(bak, ec);
  // A missing file with a copy beside it skips open() and takes the damage branch directly, so the
  // copy is restored instead of a new store being started.
  OpenResult r = missing ? OpenResult{FileState::Damaged, {}} : impl->open(path);
  if (r.outcome == FileState::Damaged) {
    // Closes the connection before moveAside() renames the files under it.
    impl->closeAll();
    if (missing) {
      damage = fmt::format("{} was missing", path);
    } else {
      std::string error;
      std::string aside = internal::moveAside(path, error);
      if (aside.empty())
        return inMemory({}, path,
                        fmt::format("{} is damaged ({}) and cannot be moved aside ({})", path,
                                    r.reason, error));
      damage = fmt::format("{} was damaged ({}): moved it to {}", path, r.reason, aside);
    }
    Restore restore = restoreLastGoodCopy(path, bak);
    recovery = damage + "; " + restore.text;
    errorf("Settings store: {}", recovery);
    // Progress counts as lost only when no copy was usable. With Restored or CopyFailed the values
    // of the copy live on, on disk or in memory.
    progressReset = restore.outcome == Restore::Outcome::NoCopy ||
                    restore.outcome == Restore::Outcome::CopyDamaged;
    // The live file is gone at this point and the .bak stays, so the next start finds `missing`
    // true and tries the restore again.
    if (restore.outcome == Restore::Outcome::CopyFailed)
      return inMemory(readWhatWeCan(bak), path, "the last good copy cannot be put back", recovery);
    // Opens the restored copy, or a new store when there was none to restore. There is no second
    // round of recovery: a failure here ends in the in-memory store below.
    r = impl->open(path);
  }
  if (r.outcome != FileState::Ok) {
    impl->closeAll();
    return inMemory(readWhatWeCan(path), path,
                    r.outcome == FileState::Newer
                        ? fmt::format("{} {}; it is left untouched", path, r.reason)
                        : fmt::format("{} cannot be written ({})", path, r.reason),
                    recovery, progressReset);
  }

  // Checkpoints (the only writes that wait for the disk) leave the main thread.
  impl->checkpointer.start(path, impl->db);
  impl->status.mode = StoreMode::Persistent;
  impl->status.path = path;
  impl->status.recovery = recovery;
  impl->status.progressReset = progressReset;
  // The copy is refreshed only after an open that needed no recovery. A failed refresh is just
  // logged, and the store stays persistent.
  if (recovery.empty()) {
    std::string error;
    if (!internal::copyDatabase(impl->db, bak, kSettingsKind, error))
      warnf("Settings store: cannot refresh the backup copy {} ({})", bak, error);
  }
  // The constructor is private and this function is a friend, so std::make_unique could not call
  // it.
  return std::unique_ptr<SettingsStore>(new SqliteSettingsStore(std::move(impl)));
}

SqliteSettingsStore::SqliteSettingsStore(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}
SqliteSettingsStore::~SqliteSettingsStore() = default;

// After fail() this returns a different object, while the one in Impl still says Persistent.
// Callers should ask again rather than keep the reference.
const StoreStatus& SqliteSettingsStore::status() const {
  return mImpl->fallback ? mImpl->fallback->status() : mImpl->status;
}

// Moves the session into memory, in an order that matters. The error text is taken before
// readAll() uses the connection and replaces it, and the values are read before closeAll()
// finalizes the statement. The copied status keeps the path, the recovery text and progressReset.
void SqliteSettingsStore::fail(const char* operation) {
  Impl& m = *mImpl;
  std::string error = sqlite3_errmsg(m.db.get());
  std::vector<StoreEntry> values = readAll(m.all);
  StoreStatus s = m.status;
  s.mode = StoreMode::InMemory;
  s.reason = fmt::format("{} of {} failed ({})", operation, s.path, error);
  errorf(
      "Settings store: a {}; from now on settings are kept in memory for this session and the "
      "file is left as it is",
      s.reason);
  m.fallback = std::make_unique<MemorySettingsStore>(std::move(values), std::move(s));
  m.closeAll();
}

int32_t SqliteSettingsStore::readInt(std::string_view key) {
  if (mImpl->fallback) return mImpl->fallback->getInt(key);
  Statement& st = mImpl->get;
  // SQLITE_STATIC means SQLite does not copy the key, so its bytes must stay valid through the
  // step. Each call binds anew before it steps.
  sqlite3_bind_text(st.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  int rc = sqlite3_step(st.get());
  // Read before the reset, which ends the row. The CHECK in the table keeps values within 32 bits,
  // so the cast loses nothing.
  int32_t value = rc == SQLITE_ROW ? static_cast<int32_t>(sqlite3_column_int64(st.get(), 0)) : 0;
  st.reset();
  // SQLITE_DONE is no failure: it means the key has no row, and the value is 0.
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    fail("read");
    return mImpl->fallback->getInt(key);
  }
  return value;
}

void SqliteSettingsStore::writeInt(std::string_view key, int32_t value) {
  if (mImpl->fallback) return mImpl->fallback->setInt(key, value);
  Statement& st = mImpl->set;
  sqlite3_bind_text(st.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int64(st.get(), 2, value);
  int rc = sqlite3_step(st.get());
  st.reset();
  if (rc != SQLITE_DONE) {
    fail("write");
    // The value that could not be saved still goes into memory, so later reads in this session see
    // it.
    mImpl->fallback->setInt(key, value);
  }
}

std::vector<StoreEntry> SqliteSettingsStore::all() {
  if (mImpl->fallback) return mImpl->fallback->all();
  return readAll(mImpl->all);
}

std::string SqliteSettingsStore::checkIntegrity() {
  // The database is closed once fail() has run, so there is no file left to check.
  if (!mImpl->db) return "the store runs in memory: " + status().reason;
  return internal::checkDatabase(mImpl->db, /*full=*/true);
}

}  // namespace engine::store
