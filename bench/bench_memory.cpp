// Peak resident memory of whole 600-frame runs of the game, as a player's
// machine would see it: the program beside this one (build/<preset>/
// grinhouse) started as a child, its peak read from wait4's ru_maxrss. An
// empty window (one camera, nothing else), the level windowed and the level
// headless, round after round so that all three meet the same machine; the
// level's figure is reported against the empty window's of the same round
// (goals: the level adds at most 40 MB to the empty window; the level
// headless stays within 64 MB). Needs a display for the windowed runs.
//
// Each run gets a temporary data folder and cache folder (the rendered
// sounds, Mesa's shader cache). The first two rounds fill them, as a
// player's first starts do (Mesa's cache takes two runs to settle: 173, 163,
// then 157 MB); the figures are the medians of the later rounds.
// GRINHOUSE_MEMORY_ROUNDS sets the measured rounds (3).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path path;
  Folder() {
    std::string tmpl = (fs::temp_directory_path() / "grinhouse-memory-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~Folder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

fs::path gameProgram() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "grinhouse";
}

// The child's peak resident set in kB, or -1 when it did not run to the end.
long peakKb(const std::vector<std::string>& args, const fs::path& cache) {
  Folder data;
  std::vector<std::string> argv = {
      gameProgram().string(), "--data-dir", data.path.string(), "--frames", "600",
      "--no-vsync",           "--quiet"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("XDG_CACHE_HOME=")) env.emplace_back(*e);
  env.push_back("XDG_CACHE_HOME=" + cache.string());
  std::vector<char*> cenv;
  for (std::string& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, cargv[0], &quiet, nullptr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1;
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return use.ru_maxrss;
}

void BM_PeakResident(benchmark::State& state) {
  const char* env = std::getenv("GRINHOUSE_MEMORY_ROUNDS");
  constexpr int kWarmUp = 2;
  const int rounds = kWarmUp + std::max(1, env ? std::atoi(env) : 3);
  Folder cache, scene;
  const fs::path empty = scene.path / "empty.json";
  std::ofstream(empty) << R"({"format": 1, "name": "empty", "objects": [{"name": "Camera",
      "components": [{"type": "Camera", "fields": {"fieldOfView": 64}}]}]})";
  std::vector<double> window, level, headless, added;
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      const long w = peakKb({"--scene-file", empty.string()}, cache.path);
      const long l = peakKb({"--scene", "1"}, cache.path);
      const long h = peakKb({"--headless", "--scene", "1"}, cache.path);
      if (w < 0 || l < 0 || h < 0) {
        state.SkipWithError("the game did not run to its last frame (no display?)");
        return;
      }
      if (r < kWarmUp) continue;
      window.push_back(w / 1024.0);
      level.push_back(l / 1024.0);
      headless.push_back(h / 1024.0);
      added.push_back((l - w) / 1024.0);
    }
  }
  state.counters["empty_window_MiB"] = benchsupport::median(window);
  state.counters["level_MiB"] = benchsupport::median(level);
  state.counters["level_headless_MiB"] = benchsupport::median(headless);
  state.counters["level_over_empty_MiB"] = benchsupport::median(added);
}

}  // namespace

BENCHMARK(BM_PeakResident)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
