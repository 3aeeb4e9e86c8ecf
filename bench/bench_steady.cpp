// Steady frames: the program's engine in a window with the game's start-up,
// the bot playing from the menu objective after objective (back to the menu
// through the outcome screen's Menu button, as a player goes) for
// GRINHOUSE_STEADY_MINUTES minutes of game time (10 unless set). Frames run
// flat out at a fixed delta of 1/60 s with vsync off, so each frame's wall
// time is its cost. Reported after the first second: median, p99, max and
// max / median, the frames over twice the median (each with what happened
// in it: a scene swap, a store write, log lines, its allocations), and the
// heap allocations per frame while playing (the level up, no load going).
//
//   cmake --build --preset release --target bench_steady
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/bench_steady
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "engine/app/engine_setup.hpp"
#include "engine/app/platform_sdl.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/button.hpp"
#include "game/game_app.hpp"
#include "game/level/gameplay.hpp"
#include "tests/support/count_allocations.hpp"
#include "tools/autoplay/bot.hpp"

using namespace engine;

namespace {

constexpr double kDelta = 1.0 / 60;

struct Sample {
  double ms = 0, rendererMs = 0;
  uint64_t allocations = 0;
  int scene = -1;
  bool loading = false, storeWrite = false, playing = false;
  std::string lines;  // what the frame logged, first lines
};

double minutes() {
  const char* m = std::getenv("GRINHOUSE_STEADY_MINUTES");
  return m ? std::max(0.05, std::atof(m)) : 10.0;
}

uintmax_t storeBytes(const std::filesystem::path& dir) {
  std::error_code ec;
  uintmax_t n = 0;
  for (const char* f : {"settings.db", "settings.db-wal"}) {
    const auto s = std::filesystem::file_size(dir / f, ec);
    if (!ec) n += s;
  }
  return n;
}

// The outcome screen's Menu button, once the screen is up.
ui::Button* menuButton(Scene& scene) {
  auto* level = scene.find<game::gameplay>();
  if (!level) return nullptr;
  for (SceneObject* screen : {level->ClearedScreen.get(), level->failedScreen.get()}) {
    if (!screen || !screen->activeInHierarchy()) continue;
    std::vector<SceneObject*> stack{screen};
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      if (!o->activeInHierarchy()) continue;
      if (auto* b = o->getComponent<ui::Button>(); b && b->interactable && o->name() == "Menu")
        return b;
      for (const auto& child : o->children()) stack.push_back(child.get());
    }
  }
  return nullptr;
}

std::string describe(const Sample& s) {
  std::string why;
  if (s.loading) why += "[scene load] ";
  if (s.storeWrite) why += "[store write] ";
  if (!s.playing) why += "[not in play] ";
  return why + s.lines;
}

// The figures after the first second, and the slowest frames to stderr.
struct Figures {
  double median = 0, p99 = 0, max = 0;
  int over2x = 0;
};

// Of the frames `keep` takes, after the first second; the slowest `list` to stderr.
template <class Keep>
Figures figures(const std::vector<Sample>& samples, const char* title, size_t list, Keep keep) {
  std::vector<size_t> order;
  for (size_t i = 60; i < samples.size(); ++i)
    if (keep(samples[i])) order.push_back(i);
  Figures f;
  if (order.empty()) return f;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return samples[a].ms > samples[b].ms; });
  f.max = samples[order.front()].ms;
  f.median = samples[order[order.size() / 2]].ms;
  f.p99 = samples[order[order.size() / 100]].ms;
  for (size_t i : order) f.over2x += samples[i].ms > 2 * f.median;
  std::fprintf(stderr, "%s: %zu frames, median %.2f ms, p99 %.2f, max %.2f; slowest:\n", title,
               order.size(), f.median, f.p99, f.max);
  for (size_t k = 0; k < std::min(list, order.size()); ++k) {
    const Sample& s = samples[order[k]];
    std::fprintf(stderr, "  frame %6zu  %7.2f ms  renderer %6.2f ms  allocs %6llu  scene %d  %s\n",
                 order[k], s.ms, s.rendererMs, static_cast<unsigned long long>(s.allocations),
                 s.scene, describe(s).c_str());
  }
  return f;
}

void report(benchmark::State& state, const std::vector<Sample>& samples) {
  const Figures all = figures(samples, "Every frame", 25, [](const Sample&) { return true; });
  // In play: the level up, no load going, the bot walking its road.
  const Figures play = figures(samples, "In play", 15, [](const Sample& s) { return s.playing; });
  uint64_t playAllocs = 0, playFrames = 0;
  for (size_t i = 60; i < samples.size(); ++i)
    if (samples[i].playing) playAllocs += samples[i].allocations, ++playFrames;
  state.counters["frames"] = static_cast<double>(samples.size());
  state.counters["median_ms"] = all.median;
  state.counters["p99_ms"] = all.p99;
  state.counters["max_ms"] = all.max;
  state.counters["max_over_median"] = all.median > 0 ? all.max / all.median : 0;
  state.counters["frames_over_2x"] = all.over2x;
  state.counters["play_median_ms"] = play.median;
  state.counters["play_p99_ms"] = play.p99;
  state.counters["play_max_over_median"] = play.median > 0 ? play.max / play.median : 0;
  state.counters["play_frames_over_2x"] = play.over2x;
  state.counters["play_allocs_per_frame"] =
      playFrames ? static_cast<double>(playAllocs) / static_cast<double>(playFrames) : 0;
  state.counters["play_frames"] = static_cast<double>(playFrames);
}

void BM_SteadyBotPlay(benchmark::State& state) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("grinhouse-steady-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  configureLog(false, true);
  Options opts;
  opts.autoplay = true;
  opts.noVsync = true;
  opts.dataDir = dir.string();
  Platform::Config config;
  config.vsync = false;
  config.resizable = false;
  std::string error;
  auto platform = Platform::open(config, error);
  if (!platform) return state.SkipWithError(("no window: " + error).c_str());
  auto rt = std::make_unique<Runtime>();
  if (!installEngine(*rt, opts, platform)) return state.SkipWithError("the engine did not start");
  rt->services().require<AssetLibrary>().setRoot(benchsupport::findAssets());
  game::gameHooks().start(*rt, opts);
  auto scenes = rt->services().get<scene::SceneManager>();
  if (scenes->loadScene(0)->status() != scene::LoadStatus::Ready)
    return state.SkipWithError("no menu");
  auto* gl = dynamic_cast<render::GlRenderer*>(platform->renderer().get());

  const int total = static_cast<int>(minutes() * 60 / kDelta);
  std::vector<Sample> samples(static_cast<size_t>(total));
  auto bot = std::make_unique<tools::Bot>();
  int cleared = 0, caught = 0, other = 0, menuWait = 0;
  using clock = std::chrono::steady_clock;
  for (auto _ : state) {
    for (int i = 0; i < total; ++i) {
      Sample& s = samples[static_cast<size_t>(i)];
      const uintmax_t bytes = storeBytes(dir);
      LogCapture capture;
      // The bot's own work (its path queries, its taps) is outside the figures.
      const uint64_t allocs = benchsupport::allocations();
      const auto t0 = clock::now();
      rt->frame(kDelta);
      s.allocations = benchsupport::allocations() - allocs;
      const auto t1 = clock::now();
      bot->afterFrame(*rt);
      const auto t2 = clock::now();
      platform->present();
      const auto t3 = clock::now();
      s.ms = std::chrono::duration<double, std::milli>((t1 - t0) + (t3 - t2)).count();
      s.rendererMs = gl ? gl->stats().cpuMs : 0;
      s.scene = scenes->activeBuildIndex();
      s.loading = scenes->loading();
      s.storeWrite = storeBytes(dir) != bytes;
      s.playing = bot->playing() && !bot->finished() && !s.loading;
      for (const auto& l : capture.lines())
        if (s.lines.size() < 160) s.lines += l.text.substr(0, 100) + "; ";
      if (!bot->finished()) continue;
      // The outcome screen for two seconds, then its Menu button, then a new bot.
      if (++menuWait == 1) {
        auto o = bot->outcome();
        (o == tools::Bot::Outcome::Cleared  ? cleared
         : o == tools::Bot::Outcome::Caught ? caught
                                            : other)++;
      }
      if (menuWait == 120)
        if (ui::Button* menu = menuButton(*rt->world().activeScene())) menu->press();
      if (menuWait >= 120 && !rt->world().activeScene()->find<game::gameplay>()) {
        bot = std::make_unique<tools::Bot>();
        menuWait = 0;
      }
      if (menuWait > 600) {  // no Menu button: back to the menu as the program would
        scenes->loadSceneAsync(0);
        menuWait = 100;
      }
    }
  }
  report(state, samples);
  state.counters["cleared"] = cleared;
  state.counters["caught"] = caught;
  state.counters["other_ends"] = other;
  rt.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SteadyBotPlay)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
