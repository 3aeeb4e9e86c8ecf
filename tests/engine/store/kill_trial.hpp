// The kill test of the settings store, shared by its ctest (50 trials) and
// bench_store --trials N: a child process writes increasing values under one
// key and reports each value once setInt has returned; the parent kills it
// with SIGKILL at a random moment, reopens the store and checks that the
// stored value is at least the last one acknowledged and that the file
// passes PRAGMA integrity_check.
#pragma once

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include "engine/store/sqlite_store.hpp"

namespace killtrial {

struct TrialResult {
  int64_t lastAcked = -1;  // the last value the child reported as stored (-1: none)
  int64_t stored = -1;     // what the reopened store holds
  std::string integrity;   // PRAGMA integrity_check of the file after the kill
  bool reopenedPersistent = false;
  bool recovered = false;  // the reopen had to repair the file (must never happen)
  int64_t walBytes = 0;    // the log the killed child left
  bool ok() const {
    return stored >= lastAcked && integrity == "ok" && reopenedPersistent && !recovered &&
           walBytes <= kWalBoundBytes;
  }
  // The checkpointer keeps the log under this whatever the write pattern.
  static constexpr int64_t kWalBoundBytes = 5 << 20;
};

inline std::string integrityOf(const std::string& file) {
  sqlite3* db = nullptr;
  std::string out = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(db);
  return out;
}

// One trial in `dataDir`, killing after `acksBeforeKill` acknowledgements plus
// `extraDelayUs` microseconds (so the kill lands inside a write as often as
// between two). The value written continues from what the folder holds.
inline TrialResult runTrial(const std::string& dataDir, int acksBeforeKill, int extraDelayUs) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    auto store = engine::store::openSettingsStore(dataDir);
    int32_t v = store->getInt("counter");
    for (;;) {
      store->setInt("counter", ++v);
      // The acknowledgement: the value is stored once setInt has returned.
      if (write(fds[1], &v, sizeof v) != static_cast<ssize_t>(sizeof v)) _exit(3);
    }
  }
  close(fds[1]);
  TrialResult r;
  int32_t v = 0;
  int acks = 0;
  auto readAck = [&] {
    ssize_t n;
    while ((n = read(fds[0], &v, sizeof v)) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof v)) r.lastAcked = v;
    return n == static_cast<ssize_t>(sizeof v);
  };
  while (acks < acksBeforeKill && readAck()) ++acks;
  if (extraDelayUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(extraDelayUs));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // Acknowledgements still in the pipe were made before the kill.
  while (readAck()) {
  }
  close(fds[0]);
  struct stat wal {};
  const std::string walPath = dataDir + "/" + engine::store::kSettingsFileName + "-wal";
  r.walBytes = ::stat(walPath.c_str(), &wal) == 0 ? wal.st_size : 0;

  auto store = engine::store::openSettingsStore(dataDir);
  r.stored = store->getInt("counter");
  r.reopenedPersistent = store->status().persistent();
  r.recovered = !store->status().recovery.empty();
  store.reset();
  r.integrity = integrityOf(dataDir + "/" + engine::store::kSettingsFileName);
  return r;
}

struct Summary {
  int trials = 0, failures = 0;
  int64_t totalAcked = 0;
  int64_t aheadOfAck = 0;  // trials where the store held one write more than acknowledged
  int64_t maxWalBytes = 0;
};

// `trials` kills in one folder, each at a random point (seeded, so a failure
// can be replayed).
template <class OnTrial>
Summary runTrials(const std::string& dataDir, int trials, uint32_t seed, OnTrial onTrial) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> acks(0, 300), delay(0, 400);
  Summary s;
  int64_t before = 0;
  for (int i = 0; i < trials; ++i) {
    TrialResult r = runTrial(dataDir, acks(rng), delay(rng));
    ++s.trials;
    if (!r.ok()) ++s.failures;
    if (r.lastAcked >= 0) s.totalAcked += r.lastAcked - before;
    if (r.stored > r.lastAcked && r.lastAcked >= 0) ++s.aheadOfAck;
    before = r.stored;
    s.maxWalBytes = std::max(s.maxWalBytes, r.walBytes);
    onTrial(i, r);
  }
  return s;
}

}  // namespace killtrial
