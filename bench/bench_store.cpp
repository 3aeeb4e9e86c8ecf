// The settings store's cost on the main thread.
//
//   BM_SetInt            one committed write (WAL, synchronous=NORMAL): mean,
//                        worst and 99th percentile per call
//   BM_GetInt            one read
//   BM_DesignEvent       one analytics event handed to the outbox's worker
//                        (what the main thread pays; the worker writes)
//   BM_FramesWithWrites  one second of game frames (60 at 1/60 s) making
//                        1,000 writes between them, against the same frames
//                        without writes: the longest frame and the store's
//                        share of it; the frames run flat out
//   BM_PacedFramesWithWrites  the same writes in frames paced at 60 a second
//
//   bench_store --trials N   the kill test of the store, N trials (no benchmarks)
//
// The data folder is a fresh one under $TMPDIR (the same disk as ~/.local here).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/services/analytics.hpp"
#include "engine/store/sqlite_store.hpp"
#include "tests/engine/store/kill_trial.hpp"

using namespace engine;
using WallClock = std::chrono::steady_clock;

namespace {

class BenchDir {
 public:
  BenchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "grinhouse-bench-XXXXXX").string();
    mPath = mkdtemp(tmpl.data());
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
  }
  const std::string& path() const { return mPath; }

 private:
  std::string mPath;
};

double micros(WallClock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_SetInt(benchmark::State& state) {
  BenchDir dir;
  auto store = store::openSettingsStore(dir.path());
  std::vector<double> each;
  int32_t v = 0;
  for (auto _ : state) {
    auto t0 = WallClock::now();
    store->setInt("gems", ++v);
    each.push_back(micros(WallClock::now() - t0));
  }
  double sum = 0;
  for (double d : each) sum += d;
  state.counters["us_mean"] = sum / static_cast<double>(each.size());
  state.counters["us_p99"] = percentile(each, 0.99);
  state.counters["us_max"] = *std::max_element(each.begin(), each.end());
}
BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond)->Iterations(20000);

void BM_GetInt(benchmark::State& state) {
  BenchDir dir;
  auto store = store::openSettingsStore(dir.path());
  for (int i = 0; i < 20; ++i) store->setInt("key" + std::to_string(i), i);
  int64_t sum = 0;
  for (auto _ : state) sum += store->getInt("key7");
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond);

void BM_DesignEvent(benchmark::State& state) {
  BenchDir dir;
  services::OutboxAnalytics analytics(dir.path(), 1000000, "bench");
  analytics.initialize();
  std::vector<double> each;
  each.reserve(200000);
  for (auto _ : state) {
    auto t0 = WallClock::now();
    analytics.designEvent("Level Cleared 6");
    each.push_back(micros(WallClock::now() - t0));
  }
  analytics.flush();
  state.counters["us_p99"] = percentile(each, 0.99);
  state.counters["us_max"] = *std::max_element(each.begin(), each.end());
}
BENCHMARK(BM_DesignEvent)->Unit(benchmark::kMicrosecond)->Iterations(100000);

// Writes its share of the second's 1,000 writes in update(), timing them.
// Context switches of this thread so far: voluntary (it waited in the
// kernel, for the disk or a lock) and involuntary (the scheduler took the CPU).
std::pair<long, long> contextSwitches() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return {u.ru_nvcsw, u.ru_nivcsw};
}

class Writer : public Behaviour {
 public:
  store::SettingsStore* target = nullptr;
  int frame = 0;
  double storeMicros = 0;  // this frame's
  bool waited = false, preempted = false;
  void update() override {
    // Frame i makes floor(1000 (i+1) / 60) - floor(1000 i / 60) writes: 16 or 17.
    int n = (frame % 60 + 1) * 1000 / 60 - (frame % 60) * 1000 / 60;
    ++frame;
    auto [v0, i0] = contextSwitches();
    auto t0 = WallClock::now();
    for (int i = 0; i < n && target; ++i) target->setInt("gems", target->getInt("gems") + 1);
    storeMicros = micros(WallClock::now() - t0);
    auto [v1, i1] = contextSwitches();
    waited = v1 > v0;
    preempted = i1 > i0;
  }
};

// Frames flat out (the writes a burst: 1,000 in some 25 ms of wall time), or
// paced at 60 a second as the game runs them (the writes steady play's
// 1,000 a second, the thread's copies in the time between two frames).
void framesWithWrites(benchmark::State& state, bool withWrites, bool paced) {
  BenchDir dir;
  auto store = store::openSettingsStore(dir.path());
  Runtime rt;
  Scene& scene = *rt.world().activeScene();
  for (int i = 0; i < 200; ++i) scene.createObject("o" + std::to_string(i));
  Writer& w = scene.createObject("writer").addComponent<Writer>();
  w.target = withWrites ? store.get() : nullptr;
  rt.frame(1.0 / 60);

  double longestFrame = 0, longestStore = 0;
  int over1ms = 0, over1msWaited = 0, over1msPreempted = 0;
  std::vector<double> frames;
  auto next = WallClock::now();
  for (auto _ : state) {
    for (int f = 0; f < 60; ++f) {
      if (paced) std::this_thread::sleep_until(next += std::chrono::microseconds(16667));
      auto t0 = WallClock::now();
      rt.frame(1.0 / 60);
      double us = micros(WallClock::now() - t0);
      frames.push_back(us);
      longestFrame = std::max(longestFrame, us);
      longestStore = std::max(longestStore, w.storeMicros);
      if (w.storeMicros > 1000) {
        ++over1ms;
        over1msWaited += w.waited;
        over1msPreempted += w.preempted;
      }
    }
  }
  state.counters["frame_us_longest"] = longestFrame;
  state.counters["frame_us_p99"] = percentile(frames, 0.99);
  state.counters["frame_us_median"] = percentile(frames, 0.5);
  state.counters["store_us_longest_frame"] = longestStore;
  // Frames whose writes took over 1 ms, and why: waited in the kernel, or preempted.
  state.counters["store_frames_over_1ms"] = over1ms;
  state.counters["of_which_waited"] = over1msWaited;
  state.counters["of_which_preempted"] = over1msPreempted;
}

void BM_FramesWithWrites(benchmark::State& state) {
  framesWithWrites(state, state.range(0) != 0, false);
}
// Each iteration is one second of game frames; 20 s in all (20,000 writes).
BENCHMARK(BM_FramesWithWrites)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("writes")
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

void BM_PacedFramesWithWrites(benchmark::State& state) { framesWithWrites(state, true, true); }
// Five seconds of frames at 60 a second (5,000 writes).
BENCHMARK(BM_PacedFramesWithWrites)->Iterations(5)->Unit(benchmark::kMillisecond);

int runKillTrials(int trials) {
  BenchDir dir;
  auto t0 = WallClock::now();
  killtrial::Summary s = killtrial::runTrials(
      dir.path(), trials, 20240607u, [&](int i, const killtrial::TrialResult& r) {
        if (!r.ok())
          std::printf(
              "trial %d FAILED: acked %lld stored %lld "
              "integrity %s log %lld bytes\n",
              i, static_cast<long long>(r.lastAcked), static_cast<long long>(r.stored),
              r.integrity.c_str(), static_cast<long long>(r.walBytes));
      });
  std::printf(
      "kill trials: %d, failures: %d, acknowledged writes: %lld, trials where the store held one "
      "unacknowledged write more: %lld, largest log left by a kill: %lld bytes, %.1f s\n",
      s.trials, s.failures, static_cast<long long>(s.totalAcked),
      static_cast<long long>(s.aheadOfAck), static_cast<long long>(s.maxWalBytes),
      std::chrono::duration<double>(WallClock::now() - t0).count());
  return s.failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--trials") == 0) return runKillTrials(std::atoi(argv[i + 1]));
  engine::configureLog(false, true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
