/*
 * Exercises the on-disk settings store against real files: round trips, the backup copy, damaged
 * files, folders and files that cannot be written, and killed writers. Each test gets a temporary
 * folder and opens the store on it, often several times, because recovery and the backup copy
 * happen at open. A second, raw SQLite connection inspects or disturbs the file from outside.
 * Closing order matters throughout: a session has to end before its file is damaged, compared or
 * reopened. Failures are judged by the store's status, by the captured log lines and by what is
 * left on disk.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/store/memory_store.hpp"
#include "engine/store/sqlite_store.hpp"
#include "tests/engine/store/kill_trial.hpp"
#include "tests/support/test_world.hpp"

using namespace engine::store;
using engine::LogCapture;
using engine::LogLevel;
namespace fs = std::filesystem;

namespace {

// Runs fixed SQL on a file with a connection of its own (what another
// process, or a tester with the sqlite3 shell, would do).
std::string rawQuery(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  std::string out;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
    int rc;
    // Joins the first column of all rows with commas, so a query with one row returns just its
    // value.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      // The text pointer is null for an SQL NULL, which is added as an empty string.
      const unsigned char* t = sqlite3_column_text(st, 0);
      out += (out.empty() ? "" : ",") + std::string(t ? reinterpret_cast<const char*>(t) : "");
    }
    // A failure while stepping, such as a broken constraint, replaces any rows gathered so far, so
    // tests can look for the "error: " prefix.
    if (rc != SQLITE_DONE) out = std::string("error: ") + sqlite3_errmsg(db);
  } else {
    out = std::string("error: ") + sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
  return out;
}

std::vector<std::string> filesIn(const std::string& dir, std::string_view prefix) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.starts_with(prefix)) out.push_back(name);
  }
  // Directory iteration has no defined order; sorting makes the result repeatable and puts a bare
  // name before longer names that begin with it.
  std::sort(out.begin(), out.end());
  return out;
}

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class SqliteStore : public testing::Test {
 protected:
  testsupport::TempDir dir;
  std::string file() const { return dir.path() + "/settings.db"; }
  // Each call opens another store on the same folder, so a test can hold two at once or close one
  // and start the next session.
  std::unique_ptr<SettingsStore> open() { return openSettingsStore(dir.path()); }
};

}  // namespace

TEST_F(SqliteStore, AbsentKeysReadZeroAndValuesSurviveAReopen) {
  {
    auto s = open();
    ASSERT_TRUE(s->status().persistent()) << s->status().reason;
    EXPECT_EQ(s->getInt("LevelNo"), 0);
    s->setInt("LevelNo", 7);
    s->setInt("gems", std::numeric_limits<int32_t>::max());
    s->setInt("diamonds", std::numeric_limits<int32_t>::min());
    // A second write to the same key replaces the first: 7 becomes 8, and all() below lists
    // LevelNo once.
    s->setInt("LevelNo", 8);
  }
  auto s = open();
  EXPECT_EQ(s->getInt("LevelNo"), 8);
  EXPECT_EQ(s->getInt("gems"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(s->getInt("diamonds"), std::numeric_limits<int32_t>::min());
  // Entries come in byte order, so "LevelNo" precedes "diamonds" as upper case sorts before lower
  // case.
  EXPECT_EQ(s->all(), (std::vector<StoreEntry>{{"LevelNo", 8},
                                               {"diamonds", std::numeric_limits<int32_t>::min()},
                                               {"gems", std::numeric_limits<int32_t>::max()}}));
  EXPECT_EQ(s->status().path, file());
}

TEST_F(SqliteStore, FileIsInWalModeAndMarkedAsOurs) {
  // The temporary store is destroyed at the end of this statement, so its session is over before
  // the raw connection looks at the file.
  open()->setInt("init", 1);
  EXPECT_EQ(rawQuery(file(), "PRAGMA journal_mode"), "wal");
  // 0x47524e53 ('GRNS') = 1196576339.
  EXPECT_EQ(rawQuery(file(), "PRAGMA application_id"), "1196576339");
  EXPECT_EQ(rawQuery(file(), "SELECT value FROM settings WHERE key = 'init'"), "1");
}

TEST_F(SqliteStore, ReadsSeeWritesOfAnotherConnectionAtOnce) {
  auto game = open();
  auto tester = open();  // `grinhouse store set` while the game runs
  game->setInt("gems", 10);
  EXPECT_EQ(tester->getInt("gems"), 10);
  tester->setInt("gems", 500);
  EXPECT_EQ(game->getInt("gems"), 500);
}

TEST_F(SqliteStore, ValuesOutsideInt32CannotBeStoredBehindItsBack) {
  open()->setInt("gems", 1);
  // 4294967296 is 2^32, which would turn into 0 if it were cut to 32 bits on reading; the table
  // itself has to refuse it, as the store's own int32 parameter does not guard against other
  // programs.
  EXPECT_TRUE(rawQuery(file(), "UPDATE settings SET value = 4294967296 WHERE key = 'gems'")
                  .starts_with("error: CHECK constraint failed"));
  EXPECT_TRUE(rawQuery(file(), "UPDATE settings SET value = 'lots' WHERE key = 'gems'")
                  .starts_with("error: cannot store TEXT value in INTEGER column"));
  EXPECT_EQ(open()->getInt("gems"), 1);
}

TEST_F(SqliteStore, ACleanOpenRefreshesTheBackupCopy) {
  open()->setInt("LevelNo", 3);
  // The copy is taken at open: it holds what the previous session left.
  {
    auto s = open();
    // Written after this session's copy was taken, so the backup still says 3 while the main file
    // says 4.
    s->setInt("LevelNo", 4);
  }
  EXPECT_EQ(rawQuery(file() + ".bak", "SELECT value FROM settings WHERE key = 'LevelNo'"), "3");
  // A copy in WAL mode could depend on a -wal file beside it; "delete" mode keeps everything in
  // the one file.
  EXPECT_EQ(rawQuery(file() + ".bak", "PRAGMA journal_mode"), "delete")
      << "one self-contained file";
  // Opened just to trigger the next copy, which now picks up the 4.
  open();
  EXPECT_EQ(rawQuery(file() + ".bak", "SELECT value FROM settings WHERE key = 'LevelNo'"), "4");
}

// ---- Damaged files -------------------------------------------------------

namespace {

struct Damage {
  const char* name;
  // Alters the closed store file in place, before the test opens it again.
  void (*apply)(const std::string& file);
  const char* reason;  // what the log line gives as the cause
};

void garbage(const std::string& f) {
  std::ofstream(f, std::ios::binary | std::ios::trunc) << std::string(8192, '\x5a');
}
void truncated(const std::string& f) {
  // The settings table holds many keys (pages 2 and up); half the file cuts into them.
  fs::resize_file(f, fs::file_size(f) / 2);
}
void wrongPage(const std::string& f) {
  // Page 2 is the settings table's root; fill it with garbage, header intact.
  std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
  // With 4096-byte pages this is 100 bytes into page 2, and the garbage covers offsets 4196 to
  // 5195. Opening the stream with both `in` and `out` keeps the rest of the file; `out` alone
  // would have truncated it.
  io.seekp(4096 + 100);
  io << std::string(1000, '\xa5');
}
// SQLite takes a zero-length file for a valid new database, so this damage raises no SQLite error
// and the store has to notice it by itself.
void emptied(const std::string& f) { fs::resize_file(f, 0); }
void foreign(const std::string& f) {
  // Another program's database under our name.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(f + suffix);
  sqlite3* db = nullptr;
  sqlite3_open(f.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES ('mine');", nullptr, nullptr,
               nullptr);
  sqlite3_close(db);
}

// SqliteStore already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class DamagedStore : public SqliteStore, public testing::WithParamInterface<Damage> {
 protected:
  // A session that leaves 200 keys (several pages), closed cleanly, then a
  // second clean open so the backup holds them all.
  void SetUp() override {
    {
      auto s = open();
      // Gives key1000 = 0 up to key1199 = 199; with "gems" that makes the 201 entries the test
      // counts after recovery.
      for (int i = 0; i < 200; ++i) s->setInt("key" + std::to_string(1000 + i), i);
      s->setInt("gems", 120);
    }
    open();
    ASSERT_TRUE(fs::exists(file() + ".bak"));
  }
};

}  // namespace

TEST_P(DamagedStore, IsMovedAsideAndTheLastGoodCopyRestoredWithOneLine) {
  GetParam().apply(file());
  // Read before the store is opened, because opening moves the damaged file away and puts the
  // restored copy under its name.
  const std::string damagedBytes = readBytes(file());

  // Has to exist before open(), which is where the recovery line is logged.
  LogCapture log;
  auto s = open();
  // Exactly one line, an error, naming the file, the cause, where it went and the copy.
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string& line = log.lines()[0].text;
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_TRUE(line.starts_with("Settings store: " + file() + " was damaged (")) << line;
  EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;
  EXPECT_NE(line.find("restored the last good copy " + file() + ".bak (saved "), std::string::npos)
      << line;

  EXPECT_TRUE(s->status().persistent());
  // The status carries the same sentence as the log, without the "Settings store: " prefix.
  EXPECT_EQ(s->status().recovery, line.substr(std::string("Settings store: ").size()));
  EXPECT_EQ(s->getInt("gems"), 120);
  EXPECT_EQ(s->getInt("key1199"), 199);
  EXPECT_EQ(s->all().size(), 201u);

  // Nothing is deleted: the damaged bytes are kept beside it, byte for byte.
  auto aside = filesIn(dir.path(), "settings.db.corrupt-");
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(readBytes(dir.path() + "/" + aside[0]), damagedBytes);
  EXPECT_NE(line.find("moved it to " + dir.path() + "/" + aside[0]), std::string::npos);
  // The restored store must also take writes, and still pass its integrity check afterwards.
  s->setInt("gems", 121);
  // The reference cast throws if the store is not the SQLite one, so an in-memory fallback cannot
  // slip through here.
  EXPECT_EQ(dynamic_cast<SqliteSettingsStore&>(*s).checkIntegrity(), "ok");
}

// Each reason is a fragment searched for in the log line, so it need not be the whole message.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedStore,
    testing::Values(Damage{"garbage", garbage, "file is not a database"},
                    Damage{"truncated", truncated, "malformed"},
                    Damage{"wrong_page", wrongPage, "it fails the integrity check: On tree page 2"},
                    Damage{"emptied", emptied, "the file is empty"},
                    Damage{"foreign", foreign, "it is not a Grinhouse settings store"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStore, DamageWithNoBackupStartsEmptyAndSaysSo) {
  open()->setInt("gems", 5);    // the first open has nothing to copy from yet...
  fs::remove(file() + ".bak");  // ...and here there is no copy at all
  garbage(file());
  LogCapture log;
  auto s = open();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(
      log.lines()[0].text.ends_with("there is no earlier good copy, so the store starts empty"))
      << log.lines()[0].text;
  EXPECT_TRUE(s->status().persistent());
  EXPECT_TRUE(s->all().empty());
  EXPECT_EQ(filesIn(dir.path(), "settings.db.corrupt-").size(), 1u);
}

TEST_F(SqliteStore, ADamagedBackupIsMovedAsideTooAndTheStoreStartsEmpty) {
  open()->setInt("gems", 5);
  // This second open makes the backup hold the first session's value, so there are two files to
  // damage.
  open();
  garbage(file());
  garbage(file() + ".bak");
  LogCapture log;
  auto s = open();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find("is damaged too"), std::string::npos) << log.lines()[0].text;
  EXPECT_TRUE(s->all().empty());
  // The main file and its backup are set aside under different prefixes; one of each shows that
  // neither was overwritten or deleted.
  EXPECT_EQ(filesIn(dir.path(), "settings.db.corrupt-").size(), 1u);
  EXPECT_EQ(filesIn(dir.path(), "settings.db.bak.corrupt-").size(), 1u);
}

// ---- Folders that cannot be written ---------------------------------------

TEST_F(SqliteStore, AFolderThatCannotBeCreatedGivesAnInMemoryStoreForTheSession) {
  // A regular file occupies the path, so no folder can be created there, whoever runs the test.
  std::ofstream(dir.path() + "/taken") << "a file where the folder should be";
  LogCapture log;
  auto s = openSettingsStore(dir.path() + "/taken");
  EXPECT_EQ(s->status().mode, StoreMode::InMemory);
  EXPECT_TRUE(
      s->status().reason.starts_with("cannot create the data folder " + dir.path() + "/taken"))
      << s->status().reason;
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.lines()[0].text.ends_with(
      "; settings are kept in memory for this session and will not be saved"));
  s->setInt("gems", 3);
  EXPECT_EQ(s->getInt("gems"), 3) << "the session still works";
}

TEST_F(SqliteStore, AFolderInAFileSystemThatRefusesWritesGivesAnInMemoryStore) {
  // /proc refuses new folders even to root.
  auto s = openSettingsStore("/proc/grinhouse-no-such-folder");
  EXPECT_EQ(s->status().mode, StoreMode::InMemory);
  EXPECT_TRUE(s->status().reason.starts_with("cannot create the data folder"));
}

TEST_F(SqliteStore, AReadOnlyFolderKeepsTheStoredValuesReadableInMemory) {
  open()->setInt("LevelNo", 4);
  chmod(dir.path().c_str(), 0555);
  // Root writes into read-only folders; the check runs as "nobody" then, in
  // a child process, and reports through its exit code.
  auto check = [&]() -> int {
    auto s = open();
    if (s->status().mode != StoreMode::InMemory) return 1;
    if (s->status().reason.find("is read-only") == std::string::npos) return 2;
    if (s->getInt("LevelNo") != 4) return 3;
    // Allowed in memory: the session sees 5 while the file keeps 4, which the last check of the
    // test confirms.
    s->setInt("LevelNo", 5);
    return s->getInt("LevelNo") == 5 ? 0 : 4;
  };
  int result;
  if (geteuid() == 0) {
    // Identity is dropped in a child because a process that has given up root cannot take it back,
    // and the later tests still need it. There the group changes before the user, as setgid would
    // be refused once root is gone.
    pid_t child = fork();
    if (child == 0) {
      // 65534: the "nobody" user and group of Debian.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
      // _exit ends the child here, without running the fixture's cleanup or the remaining tests a
      // second time.
      _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 20 stands for a child that did not exit normally, a value `check` itself cannot return.
    result = WIFEXITED(status) ? WEXITSTATUS(status) : 20;
  } else {
    result = check();
  }
  // Write permission has to be back before the folder is reopened below and before its contents
  // can be removed.
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(result, 0) << "1: not in memory, 2: no reason, 3: value not read, 4: write lost, "
                          "10: cannot become nobody";
  EXPECT_EQ(open()->getInt("LevelNo"), 4) << "the file was not touched";
}

TEST_F(SqliteStore, AFileOfANewerVersionIsLeftUntouched) {
  open()->setInt("LevelNo", 6);
  rawQuery(file(), "PRAGMA user_version = 2");
  // Taken after the version change, so the comparison at the end covers just what the store did.
  const std::string before = readBytes(file());
  auto s = open();
  EXPECT_EQ(s->status().mode, StoreMode::InMemory);
  EXPECT_NE(s->status().reason.find("written by a newer version of Grinhouse"), std::string::npos);
  EXPECT_EQ(s->getInt("LevelNo"), 6) << "its values are still read";
  s->setInt("LevelNo", 7);
  // The store is closed before the bytes are compared, so a write made on closing would be caught
  // as well.
  s.reset();
  EXPECT_EQ(readBytes(file()), before);
}

TEST_F(SqliteStore, AWriteThatFailsLaterMovesTheSessionToMemoryWithOneLine) {
  auto s = open();
  s->setInt("gems", 10);
  // Another connection holds the write lock past the store's busy wait.
  sqlite3* other = nullptr;
  sqlite3_open(file().c_str(), &other);
  // Asserted because without this lock the write below would simply succeed and the test would
  // prove nothing.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture log;
  s->setInt("gems", 11);
  // The lock is released before the checks; the store must stay in memory even though the file
  // could be written again.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_NE(log.lines()[0].text.find("database is locked"), std::string::npos)
      << log.lines()[0].text;
  EXPECT_EQ(s->status().mode, StoreMode::InMemory);
  EXPECT_EQ(s->getInt("gems"), 11) << "the session goes on with the new value";
  s->setInt("diamonds", 2);
  s.reset();
  // A new session reads 10: neither the failed 11 nor anything set after it reached the file.
  EXPECT_EQ(open()->getInt("gems"), 10) << "the file keeps its last good state";
}

// ---- Kills ---------------------------------------------------------------

TEST_F(SqliteStore, KilledWritersLoseNothingAcknowledged) {
  // 50 SIGKILLs at random points (seeded): inside writes, between them,
  // during the open and the backup copy.
  killtrial::Summary s =
      killtrial::runTrials(dir.path(), 50, 20240607u, [](int i, const killtrial::TrialResult& r) {
        // A trial killed before its first acknowledgement has lastAcked -1, so this holds for
        // whatever was stored. The stored value may be ahead, when the kill fell between a write
        // and its report.
        EXPECT_GE(r.stored, r.lastAcked) << "trial " << i;
        EXPECT_EQ(r.integrity, "ok") << "trial " << i;
        EXPECT_TRUE(r.reopenedPersistent) << "trial " << i;
        EXPECT_FALSE(r.recovered) << "trial " << i << ": a kill must never damage the file";
        EXPECT_LE(r.walBytes, killtrial::TrialResult::kWalBoundBytes)
            << "trial " << i << ": the log must not grow across killed runs";
      });
  // Counts the trials whose ok() was false; ok() joins the conditions checked one by one above,
  // where the message names the trial.
  EXPECT_EQ(s.failures, 0);
  // Without this the test could pass with children that never acknowledged a write.
  EXPECT_GT(s.totalAcked, 0) << "the children did write";
}
