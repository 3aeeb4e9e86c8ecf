// The clown in the game scene, headless, objective number 2 (the clown
// patrols the west ward corridor and keeps that pair):
//
//  - its frame tick with perception at the game's own pace (one check every
//    detectionDelay = 0.5 s, 30 frames), the player in range behind it so
//    every check casts its ray; and the same with a check every frame;
//  - a re-plan: a path from the clown to each waypoint in turn (what a
//    fresh plan asks of the mesh), and a destination change with the
//    navigation step that plans it;
//  - the whole headless playing frame with the clown patrolling and looking,
//    against the same frame with the clown's behaviour and agent off.
//
//   cmake --preset release && cmake --build --preset release --target bench_clown
//   build/release/bench/bench_clown
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/bench_support.hpp"
#include "engine/app/engine_setup.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/input.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/level/gameplay.hpp"
#include "game/level/objective_table.hpp"
#include "game/level/progress.hpp"
#include "game/player/player_controller.hpp"
#include "game/services.hpp"

using namespace engine;
using game::aiBehaviour;

namespace {

constexpr double kDelta = 1.0 / 60;
constexpr int kFramesPerCheck = 30;  // detectionDelay 0.5 s at 60 frames a second

struct Ward {
  Runtime rt;
  std::string error;
  aiBehaviour* clown = nullptr;
  game::c* player = nullptr;

  Ward() {
    configureLog(false, true);
    rt.services().require<AssetLibrary>().setRoot(benchsupport::findAssets());
    static const std::string dir = [] {
      auto d = std::filesystem::temp_directory_path() /
               ("grinhouse-bench-clown-" + std::to_string(::getpid()));
      std::filesystem::create_directories(d);
      return d.string();
    }();
    Options opts;
    opts.headless = true;
    opts.dataDir = dir;
    if (!installEngine(rt, opts, nullptr)) {
      error = "the engine did not start";
      return;
    }
    game::initializeAnalytics(rt.ctx());
    game::progress::initialise(rt.ctx());
    game::progress::write(rt.ctx(), game::progress::kLevelNo, 2);
    auto l = rt.services().get<scene::SceneManager>()->loadScene(game::kGameScene);
    if (l->status() != scene::LoadStatus::Ready) {
      error = l->error();
      return;
    }
    rt.frame(kDelta);
    if (auto* level = rt.world().find<game::gameplay>()) level->startGame();
    clown = rt.world().find<aiBehaviour>();
    player = rt.world().find<game::c>();
    if (!clown || !player) error = "no clown or no player in the scene";
    for (int i = 0; i < 180 && error.empty(); ++i) rt.frame(kDelta);  // patrolling
  }
  nav::NavWorld* nav() { return rt.world().activeScene()->findSystem<nav::NavWorld>(); }
  // The clown in the west ward corridor facing east, the player 4 m behind
  // it, standing: in range, not in the cone, not heard.
  void lookAway() {
    clown->Nav->warp({-17, 0, 1.3f});
    clown->transform().setRotation(quatFromEuler({0, 90, 0}));
    player->object().transform().setPositionAndRotation({-21, 0, 1.3f}, Quat(1, 0, 0, 0));
    rt.frame(kDelta);
    clown->state = aiBehaviour::Patrol;
  }
};

void tickLoop(benchmark::State& state, int framesPerCheck) {
  Ward w;
  if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
  w.lookAway();
  int frame = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (++frame % framesPerCheck == 0) {
      // The check's wait is over (time does not run here): the next tick checks.
      w.clown->stopRoutine("delayDetect");
      w.clown->detect = false;
    }
    w.clown->update();
  }
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count() /
      static_cast<double>(state.iterations());
  state.counters["us_per_tick"] = us;
  state.counters["ray_reached_player"] = w.clown->lastPerception().rayHitPlayer;
  state.counters["seen"] = w.clown->lastPerception().seen;
}

void BM_ClownTickWithPerception(benchmark::State& state) { tickLoop(state, kFramesPerCheck); }
BENCHMARK(BM_ClownTickWithPerception)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_ClownTickCheckingEveryFrame(benchmark::State& state) { tickLoop(state, 1); }
BENCHMARK(BM_ClownTickCheckingEveryFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_ClownReplanPath(benchmark::State& state) {
  Ward w;
  if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
  nav::NavWorld* nav = w.nav();
  const Vec3 from = w.clown->transform().position();
  nav::NavPath path;
  size_t i = 0;
  double metres = 0;
  for (auto _ : state) {
    const Vec3 to = w.clown->patrolPoints[i++ % 8]->transform().position();
    nav->calculatePath(from, to, path);
    metres += path.length;
    benchmark::DoNotOptimize(path.corners.data());
  }
  state.counters["mean_path_m"] = metres / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ClownReplanPath)->Unit(benchmark::kMicrosecond);

// A new destination across the level and the navigation step that plans it,
// against the step alone.
void BM_ClownReplanInTheCrowd(benchmark::State& state) {
  Ward w;
  if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
  w.clown->state = aiBehaviour::standingIdle;  // its own work sets no destination
  nav::NavWorld* nav = w.nav();
  nav::NavAgent* agent = w.clown->Nav.get();
  const float dt = static_cast<float>(kDelta);
  const Vec3 ends[2] = {w.clown->patrolPoints[0]->transform().position(),
                        w.clown->patrolPoints[6]->transform().position()};
  int i = 0;
  double stepOnly = 0;
  using clock = std::chrono::steady_clock;
  for (auto _ : state) {
    agent->setDestination(ends[i++ % 2]);
    nav->lateStep(dt, dt);
    state.PauseTiming();
    const auto t0 = clock::now();
    nav->lateStep(dt, dt);
    stepOnly += std::chrono::duration<double, std::micro>(clock::now() - t0).count();
    state.ResumeTiming();
  }
  state.counters["step_alone_us"] = stepOnly / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ClownReplanInTheCrowd)->Unit(benchmark::kMicrosecond);

// Argument 1: the clown patrols and looks; 0: its behaviour and agent are
// off. The player stands upstairs over the corridor: in range, every check
// casts its ray (the floor stops it), nothing is heard a storey up.
void BM_PlayingFrameWithTheClown(benchmark::State& state) {
  Ward w;
  if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
  w.player->object().transform().setPosition({-16, 4, 1.3f});
  w.clown->state = aiBehaviour::Patrol;
  if (state.range(0) == 0) {
    w.clown->setEnabled(false);
    w.clown->Nav->setEnabled(false);
  }
  for (int i = 0; i < 60; ++i) w.rt.frame(kDelta);
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) w.rt.frame(kDelta);
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count() /
      static_cast<double>(state.iterations());
  state.counters["us_per_frame"] = us;
  state.counters["budget_pct"] = us / (kDelta * 1e6) * 100;
  state.counters["clown_state"] = w.clown->state;
  state.counters["ray_checks_in_range"] = w.clown->lastPerception().inRange;
}
BENCHMARK(BM_PlayingFrameWithTheClown)
    ->ArgName("clown")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
