// The store under load and trouble: a log that stays bounded, opens that race
// each other for the backup copy, a full disk while the file is damaged, and
// the moved-aside files that must not pile up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/store/sqlite_store.hpp"
#include "tests/engine/store/kill_trial.hpp"
#include "tests/support/test_world.hpp"

using namespace engine::store;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kWalBound = killtrial::TrialResult::kWalBoundBytes;

int64_t sizeOf(const std::string& path) {
  std::error_code ec;
  auto n = fs::file_size(path, ec);
  return ec ? 0 : static_cast<int64_t>(n);
}

size_t countFiles(const std::string& dir, std::string_view prefix,
                  std::string_view notSuffix = "") {
  size_t n = 0;
  for (auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.starts_with(prefix) && (notSuffix.empty() || !name.ends_with(notSuffix))) ++n;
  }
  return n;
}

void garbage(const std::string& f) {
  std::ofstream(f, std::ios::binary | std::ios::trunc) << std::string(8192, '\x5a');
}

// A forked child's result: its exit code.
template <class Fn>
int inChild(Fn fn) {
  pid_t child = fork();
  if (child == 0) _exit(fn());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

class StoreRecovery : public testing::Test {
 protected:
  testsupport::TempDir dir;
  std::string file() const { return dir.path() + "/settings.db"; }
  std::unique_ptr<SettingsStore> open() { return openSettingsStore(dir.path()); }
  // Two clean sessions: the second one's backup holds `gems`.
  void withBackup(int gems) {
    open()->setInt("gems", gems);
    open();
    ASSERT_GT(sizeOf(file() + ".bak"), 0);
  }
};

}  // namespace

TEST_F(StoreRecovery, TenThousandWritesInOneRunKeepTheLogBoundedAndAllReadBack) {
  auto s = open();
  int64_t largest = 0;
  for (int i = 0; i < 10000; ++i) {
    s->setInt("key" + std::to_string(i), i * 7);
    if (i % 250 == 0) largest = std::max(largest, sizeOf(file() + "-wal"));
  }
  largest = std::max(largest, sizeOf(file() + "-wal"));
  EXPECT_LE(largest, kWalBound);
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(s->getInt("key" + std::to_string(i)), i * 7) << i;
  s.reset();
  auto again = open();
  EXPECT_EQ(again->all().size(), 10000u);
  EXPECT_EQ(again->getInt("key9999"), 9999 * 7);
}

TEST_F(StoreRecovery, TwentyKilledRunsKeepTheLogBoundedAndLoseNothingAcknowledged) {
  // Each run writes its own keys (about 1,500 writes, far past one
  // checkpoint's worth) and is killed mid-stream.
  std::mt19937 rng(2026u);
  std::vector<std::pair<std::string, int32_t>> acked;
  int64_t largest = 0;
  for (int run = 0; run < 20; ++run) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      auto store = openSettingsStore(dir.path());
      for (int32_t i = 0;; ++i) {
        store->setInt("run" + std::to_string(run) + "_" + std::to_string(i % 400), i);
        if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
      }
    }
    close(fds[1]);
    const int killAt = std::uniform_int_distribution<int>(1200, 1800)(rng);
    int32_t v = -1, last = -1;
    for (int n = 0; n < killAt && read(fds[0], &v, sizeof v) == sizeof v; ++n) last = v;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    while (read(fds[0], &v, sizeof v) == sizeof v) last = v;
    close(fds[0]);
    largest = std::max(largest, sizeOf(file() + "-wal"));
    ASSERT_GE(last, 0);
    // The newest acknowledged value of each of the run's keys.
    for (int32_t i = std::max(0, last - 399); i <= last; ++i)
      acked.emplace_back("run" + std::to_string(run) + "_" + std::to_string(i % 400), i);
  }
  EXPECT_LE(largest, kWalBound) << "the log a killed run leaves is copied by the next one";
  auto s = open();
  EXPECT_TRUE(s->status().recovery.empty()) << s->status().recovery;
  for (auto& [key, value] : acked) ASSERT_GE(s->getInt(key), value) << key;
  EXPECT_EQ(dynamic_cast<SqliteSettingsStore&>(*s).checkIntegrity(), "ok");
}

// The page numbers of the log's frames that belong to its current start
// (their salts match the header's), in order.
std::vector<uint32_t> currentFrames(const std::string& wal) {
  std::ifstream in(wal, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  auto word = [&](size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | uint32_t{b[3]};
  };
  std::vector<uint32_t> pages;
  if (bytes.size() < 32) return pages;
  const size_t frame = 24 + word(8);  // frame header + page size
  for (size_t at = 32; at + frame <= bytes.size(); at += frame) {
    if (word(at + 8) != word(16) || word(at + 12) != word(20)) break;
    pages.push_back(word(at));
  }
  return pages;
}

TEST_F(StoreRecovery, TheWriteAfterACheckpointAppendsAndDoesNotStartTheLogOver) {
  // Starting the log over syncs its new header: the checkpointer does it
  // with a write of its own (page 1, the schema version) once it has copied
  // everything, so the game's next write only appends to it.
  auto s = open();
  s->setInt("gems", 1);
  const std::string wal = file() + "-wal";
  std::vector<uint32_t> pages;
  for (int i = 0; i < 1000 && pages != std::vector<uint32_t>{1}; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pages = currentFrames(wal);
  }
  ASSERT_EQ(pages, std::vector<uint32_t>{1}) << "the checkpointer started the log over";
  s->setInt("gems", 2);
  pages = currentFrames(wal);
  ASSERT_EQ(pages.size(), 2u) << "the write was appended";
  EXPECT_EQ(pages[0], 1u);
  EXPECT_NE(pages[1], 1u);
  s.reset();
  EXPECT_EQ(open()->getInt("gems"), 2);
}

TEST_F(StoreRecovery, ConcurrentOpensNeverLeaveAnEmptyOrUnreadableBackup) {
  withBackup(42);
  for (int round = 0; round < 10; ++round) {
    std::vector<pid_t> children;
    for (int c = 0; c < 8; ++c) {
      pid_t child = fork();
      if (child == 0) {
        engine::configureLog(false, true);
        for (int i = 0; i < 3; ++i) openSettingsStore(dir.path());
        _exit(0);
      }
      children.push_back(child);
    }
    for (pid_t c : children) waitpid(c, nullptr, 0);
    ASSERT_GT(sizeOf(file() + ".bak"), 0) << "round " << round;
    // The copy stands in for the file: damage the file, the copy comes back.
    EXPECT_EQ(countFiles(dir.path(), "settings.db.bak.tmp-"), 0u) << "round " << round;
  }
  garbage(file());
  auto s = open();
  EXPECT_EQ(s->getInt("gems"), 42);
  EXPECT_FALSE(s->status().progressReset);
}

TEST_F(StoreRecovery, AFullDiskWhileTheFileIsDamagedTellsTheTruthAndKeepsTheCopy) {
  withBackup(77);
  garbage(file());
  const int64_t bakSize = sizeOf(file() + ".bak");
  ASSERT_GT(bakSize, 2048);
  // Twice with no room to write the copy back, then with room.
  for (int start = 0; start < 2; ++start) {
    int rc = inChild([&] {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{2048, 2048};
      setrlimit(RLIMIT_FSIZE, &limit);
      engine::LogCapture log;
      auto s = openSettingsStore(dir.path());
      if (s->status().persistent()) return 1;
      if (s->getInt("gems") != 77) return 2;  // the copy's values for the session
      const std::string& r = s->status().recovery;
      if (r.find("cannot be put back") == std::string::npos) return 3;
      if (r.find("no earlier good copy") != std::string::npos) return 4;
      if (s->status().progressReset) return 5;
      return 0;
    });
    ASSERT_EQ(rc, 0) << "start " << start
                     << ": 1 saved, 2 values lost, 3 no word of the copy, 4 untrue, 5 reset";
    EXPECT_EQ(sizeOf(file() + ".bak"), bakSize) << "the copy is kept";
    EXPECT_EQ(countFiles(dir.path(), "settings.db.corrupt-", "-wal"), 1u)
        << "a later start moves nothing more aside";
    EXPECT_EQ(countFiles(dir.path(), "settings.db.tmp-"), 0u);
  }
  auto s = open();
  EXPECT_TRUE(s->status().persistent());
  EXPECT_EQ(s->getInt("gems"), 77);
  EXPECT_NE(s->status().recovery.find("was missing"), std::string::npos) << s->status().recovery;
}

TEST_F(StoreRecovery, OnlyTheNewestMovedAsideFilesAreKept) {
  withBackup(5);
  for (int i = 0; i < 6; ++i) {
    garbage(file());
    ASSERT_EQ(open()->getInt("gems"), 5);
    open();  // a clean start refreshes the copy
  }
  EXPECT_EQ(countFiles(dir.path(), "settings.db.corrupt-", "-wal"), 3u);
}

TEST_F(StoreRecovery, ProgressIsResetOnlyWhenNeitherTheFileNorItsCopyCanBeRead) {
  struct Case {
    const char* name;
    bool damageBackup, removeBackup, reset;
  };
  for (const Case& c :
       {Case{"copy good", false, false, false}, Case{"copy damaged", true, false, true},
        Case{"copy empty", false, true, true}}) {
    testsupport::TempDir d;
    openSettingsStore(d.path())->setInt("gems", 9);
    openSettingsStore(d.path());
    const std::string f = d.path() + "/settings.db";
    if (c.damageBackup) garbage(f + ".bak");
    if (c.removeBackup) fs::resize_file(f + ".bak", 0);
    garbage(f);
    engine::LogCapture log;
    auto s = openSettingsStore(d.path());
    EXPECT_EQ(s->status().progressReset, c.reset) << c.name;
    EXPECT_EQ(s->getInt("gems"), c.reset ? 0 : 9) << c.name;
    EXPECT_TRUE(s->status().persistent()) << c.name;
  }
}
