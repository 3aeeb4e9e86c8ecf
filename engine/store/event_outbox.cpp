/*
 * Stores analytics events in an SQLite table through one connection and four prepared statements
 * held in Impl. open() makes the folder, has openChecked() vet or create the file, then compiles
 * the statements; if the file proves damaged it is moved aside and the same steps run once more on
 * a fresh one. openForReading() compiles just the select and the count, and append() takes the
 * absent insert statement as the sign of a read-only outbox. append() writes and trims in one
 * transaction, while forEach() and count() step their own statements and reset them afterwards.
 */
#include "engine/store/event_outbox.hpp"

#include <filesystem>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/store/internal/sqlite_db.hpp"
#include "engine/store/internal/store_files.hpp"

namespace engine::store {

namespace fs = std::filesystem;
using internal::Db;
using internal::FileState;
using internal::Statement;

namespace {

// 'GRNA' in the header marks the file as ours.
constexpr internal::FileKind kOutboxKind{0x47524e41, 1,
                                         "CREATE TABLE events ("
                                         "  id INTEGER PRIMARY KEY,"
                                         "  time_utc TEXT NOT NULL,"
                                         "  session TEXT NOT NULL,"
                                         "  build TEXT NOT NULL,"
                                         "  name TEXT NOT NULL"
                                         ") STRICT;"
                                         "CREATE INDEX events_by_time ON events (time_utc);",
                                         "analytics outbox"};

// The id is left out, so SQLite assigns the largest id in the table plus one; trimming and reading
// order both rest on that.
constexpr const char* kInsert =
    "INSERT INTO events (time_utc, session, build, name) VALUES (?1, ?2, ?3, ?4)";
// Works on ids instead of counting rows: with a limit of 1000 and a newest id of 1500, ids up to
// 500 go and 501 to 1500 stay. On an empty table max(id) is NULL, the comparison is not true, and
// nothing is deleted.
constexpr const char* kTrim = "DELETE FROM events WHERE id <= (SELECT max(id) FROM events) - ?1";
constexpr const char* kSelectSince =
    "SELECT id, time_utc, session, build, name FROM events WHERE time_utc >= ?1 ORDER BY id";
constexpr const char* kCount = "SELECT count(*) FROM events";

// Result columns count from 0, whereas the bound parameters in append() count from 1. A NULL
// column becomes an empty string, since building a std::string from a null pointer is undefined.
std::string column(sqlite3_stmt* st, int i) {
  const unsigned char* t = sqlite3_column_text(st, i);
  return t ? reinterpret_cast<const char*>(t) : "";
}

}  // namespace

struct EventOutbox::Impl {
  Db db;
  Statement insert, trim, since, count;
  std::string path;
  std::string error;

  // Also serves as the schema check: openChecked() does not look at the tables of an existing
  // file, so a missing table or column first shows when these statements fail to compile.
  bool prepare() {
    return insert.prepare(db, kInsert) == SQLITE_OK && trim.prepare(db, kTrim) == SQLITE_OK &&
           since.prepare(db, kSelectSince) == SQLITE_OK && count.prepare(db, kCount) == SQLITE_OK;
  }
  // Returns false so that callers can record the message and fail in one expression. Call it
  // before the next SQLite call on this connection, which may replace the message.
  bool failed() {
    error = sqlite3_errmsg(db.get());
    return false;
  }
};

EventOutbox::EventOutbox(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}
// Statements are declared after the connection, so they are finalised first.
EventOutbox::~EventOutbox() = default;

std::unique_ptr<EventOutbox> EventOutbox::open(const std::string& dataDir, std::string& error) {
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec || !fs::is_directory(dataDir, ec)) {
    error = fmt::format("cannot create the data folder {}", dataDir);
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->path = (fs::path(dataDir) / kOutboxFileName).string();
  // The last argument is false because an existing empty file is simply a first run here; there is
  // no backup to restore.
  internal::FileOpen f = internal::openChecked(impl->db, impl->path, kOutboxKind, false);
  if (f.state == FileState::Ok && !impl->prepare())
    f = {FileState::Damaged, "its events table is missing or malformed: " + impl->db.errorText()};
  if (f.state == FileState::Damaged) {
    // Statements go before the connection: sqlite3_close_v2 keeps a connection with live
    // statements half open, and it would still hold the file that is about to be renamed.
    impl->insert.finalize();
    impl->trim.finalize();
    impl->since.finalize();
    impl->count.finalize();
    impl->db.close();
    std::string why;
    std::string aside = internal::moveAside(impl->path, why);
    if (aside.empty()) {
      error = fmt::format("{} is damaged ({}) and cannot be moved aside ({})", impl->path, f.reason,
                          why);
      return nullptr;
    }
    errorf("Analytics outbox: {} was damaged ({}): moved it to {}; a new outbox is started",
           impl->path, f.reason, aside);
    f = internal::openChecked(impl->db, impl->path, kOutboxKind, false);
    // A second failure counts as Unavailable, not Damaged, so there is one retry and no further
    // moving aside.
    if (f.state == FileState::Ok && !impl->prepare())
      f = {FileState::Unavailable, impl->db.errorText()};
  }
  // Also catches a file from a newer version, which skips the branch above and so stays where it
  // is.
  if (f.state != FileState::Ok) {
    error = fmt::format("{} cannot be written ({})", impl->path, f.reason);
    return nullptr;
  }
  return std::unique_ptr<EventOutbox>(new EventOutbox(std::move(impl)));
}

std::unique_ptr<EventOutbox> EventOutbox::openForReading(const std::string& dataDir,
                                                         std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->path = (fs::path(dataDir) / kOutboxFileName).string();
  std::error_code ec;
  if (!fs::exists(impl->path, ec)) {
    error = fmt::format("there is no outbox at {}", impl->path);
    return nullptr;
  }
  if (impl->db.open(impl->path, SQLITE_OPEN_READONLY) != SQLITE_OK ||
      impl->since.prepare(impl->db, kSelectSince) != SQLITE_OK ||
      impl->count.prepare(impl->db, kCount) != SQLITE_OK) {
    // A failed open leaves no handle, so its saved text is used; a failed prepare leaves the
    // handle open and the message is read from it.
    error = fmt::format("{} cannot be read ({})", impl->path,
                        impl->db ? sqlite3_errmsg(impl->db.get()) : impl->db.errorText());
    return nullptr;
  }
  return std::unique_ptr<EventOutbox>(new EventOutbox(std::move(impl)));
}

bool EventOutbox::append(std::span<const OutboxEvent> events, int64_t limit) {
  Impl& m = *mImpl;
  if (!m.insert.get()) {
    m.error = "the outbox is open for reading only";
    return false;
  }
  // IMMEDIATE takes the write lock at once, so a competing writer is met here, before any event is
  // inserted. An empty span still goes through the transaction and trims.
  if (m.db.exec("BEGIN IMMEDIATE") != SQLITE_OK) return m.failed();
  for (const OutboxEvent& e : events) {
    sqlite3_stmt* st = m.insert.get();
    // SQLITE_STATIC makes SQLite use the caller's bytes without copying them. That holds because
    // the event outlives the step, and reset() clears the bindings before the next one.
    sqlite3_bind_text(st, 1, e.timeUtc.data(), static_cast<int>(e.timeUtc.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, e.session.data(), static_cast<int>(e.session.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 3, e.build.data(), static_cast<int>(e.build.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 4, e.name.data(), static_cast<int>(e.name.size()), SQLITE_STATIC);
    int rc = sqlite3_step(st);
    m.insert.reset();
    if (rc != SQLITE_DONE) {
      // The message is saved first, because ROLLBACK is itself a call on the connection and would
      // overwrite it.
      m.failed();
      m.db.exec("ROLLBACK");
      return false;
    }
  }
  sqlite3_bind_int64(m.trim.get(), 1, limit);
  int rc = sqlite3_step(m.trim.get());
  m.trim.reset();
  if (rc != SQLITE_DONE || m.db.exec("COMMIT") != SQLITE_OK) {
    m.failed();
    m.db.exec("ROLLBACK");
    return false;
  }
  return true;
}

// Calls `fn` while the select is still running, so the read transaction stays open until the reset
// below. A failure midway returns false after some events have already been delivered.
bool EventOutbox::forEach(std::string_view sinceUtc,
                          const std::function<void(const OutboxEvent&)>& fn) {
  Impl& m = *mImpl;
  sqlite3_stmt* st = m.since.get();
  sqlite3_bind_text(st, 1, sinceUtc.data(), static_cast<int>(sinceUtc.size()), SQLITE_STATIC);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    OutboxEvent e{sqlite3_column_int64(st, 0), column(st, 1), column(st, 2), column(st, 3),
                  column(st, 4)};
    fn(e);
  }
  m.since.reset();
  return rc == SQLITE_DONE || m.failed();
}

// Gives -1 when the query fails, and leaves error() as it was.
int64_t EventOutbox::count() {
  Impl& m = *mImpl;
  int rc = sqlite3_step(m.count.get());
  int64_t n = rc == SQLITE_ROW ? sqlite3_column_int64(m.count.get(), 0) : -1;
  m.count.reset();
  return n;
}

const std::string& EventOutbox::path() const { return mImpl->path; }
std::string EventOutbox::error() const { return mImpl->error; }

}  // namespace engine::store
