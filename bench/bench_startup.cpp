// Start-up and the swap into the level, in a window.
//
// ColdStart: the program itself (build/release/grinhouse, or $GRINHOUSE_BIN)
// started GRINHOUSE_STARTUP_RUNS times (7 unless set), each with a fresh
// store, one frame and no sound; its own log line "First frame done N ms
// after the program started" is the figure (process start to the first menu
// frame presented). `shader_cache:0` runs it with Mesa's on-disk shader
// cache off, as a first run after installing meets it.
//
// MenuToLevel: the program's engine and the game in a 1280 x 720 window,
// paced to 60 frames a second as the program's loop paces under a virtual
// display; START on the menu, then: the load (asked for, after the fixed
// wait, to the level swapped in and its first frame presented) and the
// first 10 frames after the swap, against the median of the 120 after them.
//
//   cmake --build --preset release --target grinhouse bench_startup
//   DISPLAY=:N build/release/bench/bench_startup --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.hpp"
#include "engine/app/engine_setup.hpp"
#include "engine/app/platform_sdl.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/game_app.hpp"
#include "game/menu/menu.hpp"

extern char** environ;

using namespace engine;
namespace fs = std::filesystem;

namespace {

int runs() {
  const char* n = std::getenv("GRINHOUSE_STARTUP_RUNS");
  return n ? std::max(1, std::atoi(n)) : 7;
}

std::string programPath() {
  if (const char* bin = std::getenv("GRINHOUSE_BIN")) return bin;
  std::error_code ec;
  return (fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "grinhouse")
      .string();
}

// Runs the program once; its log's first-frame figure, or -1.
double firstFrameMs(const std::string& program, bool shaderCache) {
  const fs::path dir = fs::temp_directory_path() / ("grinhouse-start-" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const std::string logFile = (dir / "run.log").string(), data = (dir / "data").string();
  std::vector<std::string> args = {program, "--data-dir", data,         "--frames",
                                   "1",     "--mute",     "--log-file", logFile};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, 26) != "MESA_SHADER_CACHE_DISABLE=") env.emplace_back(*e);
  if (!shaderCache) env.emplace_back("MESA_SHADER_CACHE_DISABLE=true");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(logFile);
  std::string line;
  double ms = -1;
  const std::string mark = "First frame done ";
  while (std::getline(in, line))
    if (auto at = line.find(mark); at != std::string::npos)
      ms = std::atof(line.c_str() + at + mark.size());
  fs::remove_all(dir, ec);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

void BM_ColdStart(benchmark::State& state) {
  const std::string program = programPath();
  if (!fs::exists(program)) return state.SkipWithError(("no program at " + program).c_str());
  const bool cache = state.range(0) != 0;
  std::vector<double> ms;
  for (auto _ : state) {
    for (int i = 0; i < runs(); ++i) {
      const double m = firstFrameMs(program, cache);
      if (m < 0) return state.SkipWithError("the program did not draw its first frame");
      ms.push_back(m);
    }
  }
  state.counters["runs"] = static_cast<double>(ms.size());
  state.counters["min_ms"] = *std::min_element(ms.begin(), ms.end());
  state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
  state.counters["first_frame_ms"] = benchsupport::median(ms);
}
BENCHMARK(BM_ColdStart)
    ->ArgName("shader_cache")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One frame as the program's windowed loop makes it, no faster than 60 a second.
class PacedFrames {
 public:
  PacedFrames(Runtime& rt, Platform& platform) : mRt(rt), mPlatform(platform) {}
  // The frame's own cost in milliseconds (the pacing wait left out).
  double step() {
    const auto t0 = clock::now();
    mRt.frame(kDelta);
    mPlatform.present();
    const auto t1 = clock::now();
    std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
  }

 private:
  using clock = std::chrono::steady_clock;
  static constexpr double kDelta = 1.0 / 60;
  Runtime& mRt;
  Platform& mPlatform;
};

void BM_MenuToLevel(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("grinhouse-swap-" + std::to_string(getpid()));
  fs::create_directories(dir);
  configureLog(false, true);
  Options opts;
  opts.dataDir = dir.string();
  opts.mute = true;
  Platform::Config config;
  config.resizable = false;
  std::string error;
  auto platform = Platform::open(config, error);
  if (!platform) return state.SkipWithError(("no window: " + error).c_str());
  auto rt = std::make_unique<Runtime>();
  rt->services().require<AssetLibrary>().setRoot(benchsupport::findAssets());
  if (!installEngine(*rt, opts, platform)) return state.SkipWithError("the engine did not start");
  game::gameHooks().start(*rt, opts);
  auto scenes = rt->services().get<scene::SceneManager>();
  if (scenes->loadScene(0)->status() != scene::LoadStatus::Ready)
    return state.SkipWithError("no menu");
  PacedFrames frames(*rt, *platform);
  for (int i = 0; i < 60; ++i) frames.step();
  auto* menu = rt->world().activeScene()->find<game::Menu>();
  if (!menu) return state.SkipWithError("the menu scene has no Menu");
  const int level = scenes->buildIndexOf("game");

  using clock = std::chrono::steady_clock;
  std::vector<double> after;
  double loadMs = 0;
  for (auto _ : state) {
    menu->StartGame();
    // The fixed wait: frames until the load is asked for.
    for (int i = 0; i < 600 && !scenes->loading(); ++i) frames.step();
    if (!scenes->loading()) return state.SkipWithError("START asked for no load");
    const auto asked = clock::now();
    int guard = 0;
    while (scenes->activeBuildIndex() != level && ++guard < 3000) frames.step();
    if (scenes->activeBuildIndex() != level) return state.SkipWithError("the level never came");
    // The swap happens at a frame's end: the next frame is the level's first.
    after.push_back(frames.step());
    loadMs = std::chrono::duration<double, std::milli>(clock::now() - asked).count();
    for (int i = 1; i < 130; ++i) after.push_back(frames.step());
  }
  std::vector<double> first(after.begin(), after.begin() + 10);
  std::vector<double> steady(after.begin() + 10, after.end());
  const double median = benchsupport::median(steady);
  std::ostringstream list;
  for (double ms : first) list << ' ' << static_cast<int>(ms + 0.5);
  std::fprintf(stderr, "First 10 frames after the swap (ms):%s; then median %.1f\n",
               list.str().c_str(), median);
  state.counters["load_ms"] = loadMs;
  state.counters["first_frame_ms"] = first.front();
  state.counters["max_first10_ms"] = *std::max_element(first.begin(), first.end());
  state.counters["median_after_ms"] = median;
  state.counters["max_first10_over_median"] =
      median > 0 ? *std::max_element(first.begin(), first.end()) / median : 0;
  rt.reset();
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_MenuToLevel)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
