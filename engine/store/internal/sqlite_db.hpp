// Internal to engine/store (the one module that uses SQLite): small owners of
// a connection and a prepared statement, and the file chores the store and
// the outbox share (integrity check, moving a damaged file aside, a
// consistent copy). Not for use outside engine/store.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace engine::store::internal {

class Db {
 public:
  Db() = default;
  ~Db() { close(); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // sqlite3_open_v2; on failure the handle is closed and errorText() says why.
  int open(const std::string& path, int flags);
  void close();
  sqlite3* get() const { return mDb; }
  explicit operator bool() const { return mDb != nullptr; }
  std::string errorText() const { return mError; }
  // Fixed SQL only (pragmas, schema): nothing here is built from input.
  int exec(const char* sql);
  // The text of every row's first column of a fixed query ("PRAGMA quick_check").
  int queryText(const char* sql, std::vector<std::string>& rows);
  int64_t queryInt(const char* sql, int64_t fallback);

 private:
  void remember(int rc);
  sqlite3* mDb = nullptr;
  std::string mError;
};

class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(mStmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int prepare(Db& db, const char* sql);
  void finalize() {
    sqlite3_finalize(mStmt);
    mStmt = nullptr;
  }
  sqlite3_stmt* get() const { return mStmt; }
  // Ready for the next use: reset and bindings cleared.
  void reset() {
    sqlite3_reset(mStmt);
    sqlite3_clear_bindings(mStmt);
  }

 private:
  sqlite3_stmt* mStmt = nullptr;
};

// "ok", or the first problems PRAGMA quick_check (or integrity_check) reports,
// or the error that stopped it ("file is not a database").
std::string checkDatabase(Db& db, bool full = false);

// What opening one of our database files found.
enum class FileState {
  Ok,
  Damaged,      // not a database, fails the check, not ours: move it aside
  Unavailable,  // cannot be opened for writing: touch nothing
  Newer,        // written by a later version of the game: touch nothing
};
struct FileOpen {
  FileState state = FileState::Ok;
  std::string reason;
};

// The file kind: how it is marked and made.
struct FileKind {
  int64_t applicationId;    // PRAGMA application_id of our files of this kind
  int64_t schemaVersion;    // PRAGMA user_version this build writes
  const char* createSql;    // makes a new file's tables (run in a transaction)
  const char* description;  // "settings store", for "it is not a Grinhouse settings store"
};

// Opens `path` for writing (creating it), checks it (quick_check, ours, not
// newer), makes a new file's tables, and sets WAL with synchronous=NORMAL.
// `emptyIsDamage`: an existing empty file counts as damaged (there is a copy
// to bring back) rather than as a first run.
FileOpen openChecked(Db& db, const std::string& path, const FileKind& kind, bool emptyIsDamage);

}  // namespace engine::store::internal
