/*
 * Wraps SQLite connections and statements and decides whether a database file can be used.
 * openChecked() opens the file, runs checkDatabase(), compares the application id, creates the
 * schema in a blank file, checks the version and last of all switches to WAL. Each stage can end
 * the sequence with a state that tells the caller whether to move the file aside or leave it
 * alone. The query helpers save error text in the Db, so it can still be read after their
 * statement is gone.
 */
#include "engine/store/internal/sqlite_db.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <fmt/format.h>

#include "engine/core/log.hpp"

namespace engine::store::internal {

namespace fs = std::filesystem;

int Db::open(const std::string& path, int flags) {
  close();
  int rc = sqlite3_open_v2(path.c_str(), &mDb, flags, nullptr);
  if (rc != SQLITE_OK) {
    mError = mDb ? sqlite3_errmsg(mDb) : sqlite3_errstr(rc);
    // SQLite usually hands back a handle even when opening fails, and it must still be closed.
    // Closing a null one does nothing.
    sqlite3_close_v2(mDb);
    mDb = nullptr;
    return rc;
  }
  // Extended codes tell SQLITE_CANTOPEN_ISDIR from SQLITE_READONLY_DIRECTORY.
  sqlite3_extended_result_codes(mDb, 1);
  return rc;
}

void Db::close() {
  if (mDb) sqlite3_close_v2(mDb);
  mDb = nullptr;
}

// Row and done are normal results of a step. Success does not clear the text, so errorText() is
// meaningful only right after a failure.
void Db::remember(int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
    mError = mDb ? sqlite3_errmsg(mDb) : sqlite3_errstr(rc);
}

int Db::exec(const char* sql) {
  int rc = sqlite3_exec(mDb, sql, nullptr, nullptr, nullptr);
  remember(rc);
  return rc;
}

// Appends to `rows` without clearing it, and rows read before an error stay there. SQLITE_DONE is
// turned into SQLITE_OK so callers test for one success code.
int Db::queryText(const char* sql, std::vector<std::string>& rows) {
  Statement st;
  int rc = st.prepare(*this, sql);
  if (rc != SQLITE_OK) {
    remember(rc);
    return rc;
  }
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st.get(), 0);
    rows.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
  }
  remember(rc);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The fallback covers both an error and a query with no row; callers pass -1 where 0 is a real
// answer, as with an unset application_id.
int64_t Db::queryInt(const char* sql, int64_t fallback) {
  Statement st;
  if (int rc = st.prepare(*this, sql); rc != SQLITE_OK) {
    remember(rc);
    return fallback;
  }
  int rc = sqlite3_step(st.get());
  remember(rc);
  return rc == SQLITE_ROW ? sqlite3_column_int64(st.get(), 0) : fallback;
}

// Drops any earlier statement first, and leaves a null one on failure. The persistent flag tells
// SQLite that the statement will be kept for a long time.
int Statement::prepare(Db& db, const char* sql) {
  sqlite3_finalize(mStmt);
  mStmt = nullptr;
  return sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &mStmt, nullptr);
}

std::string checkDatabase(Db& db, bool full) {
  std::vector<std::string> rows;
  int rc = db.queryText(full ? "PRAGMA integrity_check(3)" : "PRAGMA quick_check(3)", rows);
  if (rc != SQLITE_OK) return db.errorText();
  if (rows.size() == 1 && rows[0] == "ok") return "ok";
  // One line for the log: the report's own lines joined, its banner dropped.
  std::string out;
  for (std::string r : rows) {
    for (char& c : r)
      if (c == '\n') c = ' ';
    // The banner ends in a newline in the report, which the loop above has just made a space; it
    // would not match otherwise. "*** in database main ***", newline, "Page 3: never used" comes
    // out as "Page 3: never used".
    const std::string banner = "*** in database main *** ";
    if (r.starts_with(banner)) r.erase(0, banner.size());
    out += (out.empty() ? "" : "; ") + r;
  }
  return out.empty() ? "the integrity check gave no answer"
                     : "it fails the integrity check: " + out;
}

namespace {
// Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff
// is 11, SQLITE_CORRUPT.
bool isDamageCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}
// Another process (`grinhouse store set`) may hold the write lock for a moment.
constexpr int kBusyTimeoutMs = 250;
}  // namespace

FileOpen openChecked(Db& db, const std::string& path, const FileKind& kind, bool emptyIsDamage) {
  std::error_code ec;
  // Measured before opening, since SQLite creates a missing file with zero length and the two
  // cases would then look alike.
  bool existedEmpty = fs::exists(path, ec) && fs::file_size(path, ec) == 0;
  int rc = db.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (rc != SQLITE_OK)
    return {isDamageCode(rc) ? FileState::Damaged : FileState::Unavailable, db.errorText()};
  // SQLite may fall back to read-only when a file cannot be written, and still report a successful
  // open.
  if (sqlite3_db_readonly(db.get(), "main") == 1)
    return {FileState::Unavailable, "the file is read-only"};
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

  // Opening does not read the header, so a file that is no database is first noticed here. A busy
  // or I/O error only stops the check and says nothing about the content, hence Unavailable.
  std::string check = checkDatabase(db);
  if (check != "ok") {
    int code = sqlite3_extended_errcode(db.get());
    bool damaged = isDamageCode(code) || code == SQLITE_OK || code == SQLITE_DONE ||
                   code == SQLITE_ROW;  // the check ran and found problems
    return {damaged ? FileState::Damaged : FileState::Unavailable, check};
  }
  int64_t appId = db.queryInt("PRAGMA application_id", -1);
  int64_t objects = db.queryInt("SELECT count(*) FROM sqlite_schema", -1);
  if (appId < 0 || objects < 0) return {FileState::Damaged, db.errorText()};
  // Both are zero only in a blank database. Tables without an id belong to something else and fall
  // through to the mismatch below.
  if (appId == 0 && objects == 0) {
    if (existedEmpty && emptyIsDamage) return {FileState::Damaged, "the file is empty"};
    bool made =
        db.exec("BEGIN") == SQLITE_OK && db.exec(kind.createSql) == SQLITE_OK &&
        db.exec(fmt::format("PRAGMA application_id = {}", kind.applicationId).c_str()) ==
            SQLITE_OK &&
        db.exec(fmt::format("PRAGMA user_version = {}", kind.schemaVersion).c_str()) == SQLITE_OK &&
        db.exec("COMMIT") == SQLITE_OK;
    if (!made) {
      // Copied before ROLLBACK, which fails when no transaction is open and would then replace the
      // text.
      std::string why = db.errorText();
      db.exec("ROLLBACK");
      return {FileState::Unavailable, why};
    }
  } else if (appId != kind.applicationId) {
    return {FileState::Damaged, fmt::format("it is not a Grinhouse {}", kind.description)};
  }
  // Comes before the WAL switch so that a newer file's journal mode is not changed. With
  // schemaVersion 1, a file at 2 is refused and one at 1 goes on.
  if (db.queryInt("PRAGMA user_version", 0) > kind.schemaVersion)
    return {FileState::Newer, "it was written by a newer version of Grinhouse"};

  std::vector<std::string> mode;
  if (db.queryText("PRAGMA journal_mode=WAL", mode) != SQLITE_OK || mode.empty())
    return {FileState::Unavailable, db.errorText()};
  if (mode[0] != "wal")
    logWarn(fmt::format("{}: the file system does not allow WAL mode; using '{}' (slower writes)",
                        path, mode[0]));
  // In WAL mode this syncs at checkpoints instead of at every commit: a power cut may lose the
  // latest commits but does not corrupt the file. It applies to this connection only, so every
  // open sets it.
  db.exec("PRAGMA synchronous=NORMAL");
  return {};
}

}  // namespace engine::store::internal
