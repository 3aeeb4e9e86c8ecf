// The game scene as the player gets it: the engine the program installs, the
// real settings store, the level with its HUD, player and clown.
//
//  - load: build index 1 through the scene manager (read, build, set-up; the
//    navigation mesh from its cache, as on every start after the first);
//  - a headless frame while playing: a finger on the joystick, another
//    dragging the look field, the player walking in circles through the hall;
//  - the rendered frame at 1280 x 720 against the empty frame (clear + swap),
//    alternated, over a table of views and lights in hand (skipped without GL);
//  - the menu standing, headless and in a window: its allocations a frame;
//  - the HUD's layout and draw list alone;
//  - the footsteps guide laying its trail across the Ward (the way from the
//    west ward to the car, some 60 m: the path query and every print).
//
//   cmake --preset release && cmake --build --preset release --target bench_game
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/bench_game
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "bench/bench_support.hpp"
#include "engine/app/engine_setup.hpp"
#include "engine/app/platform_sdl.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"
#include "engine/render/draw2d.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_module.hpp"
#include "game/game_app.hpp"
#include "game/guidance/foot_step_instantiator.hpp"
#include "game/guidance/foot_step_target.hpp"
#include "game/level/gameplay.hpp"
#include "game/menu/scene_loadewr.hpp"
#include "game/player/fixed_touch_field.hpp"
#include "game/player/look.hpp"
#include "game/player/player_controller.hpp"
#include "tests/support/count_allocations.hpp"

using namespace engine;

namespace {

constexpr int kGame = 1;
constexpr double kDelta = 1.0 / 60;

std::string dataDir() {
  static const std::string dir = [] {
    auto d =
        std::filesystem::temp_directory_path() / ("grinhouse-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return dir;
}

struct Game {
  Runtime rt;
  std::shared_ptr<Platform> platform;
  std::string error;

  explicit Game(bool window) {
    configureLog(false, true);
    rt.services().require<AssetLibrary>().setRoot(benchsupport::findAssets());
    Options opts;
    opts.headless = !window;
    opts.dataDir = dataDir();
    if (window) {
      Platform::Config config;
      config.vsync = false;
      config.resizable = false;
      platform = Platform::open(config, error);
      if (!platform) return;
    }
    if (!installEngine(rt, opts, platform)) error = "the engine did not start";
    // The game's side of start-up, as the program runs it (its house ads).
    else if (game::gameHooks().start(rt, opts) != 0)
      error = "the game did not start";
  }
  scene::SceneManager& scenes() { return *rt.services().get<scene::SceneManager>(); }
  bool load(int scene = kGame) {
    auto l = scenes().loadScene(scene);
    if (l->status() != scene::LoadStatus::Ready) {
      error = l->error();
      return false;
    }
    return true;
  }
  // Past the objective panel, playing.
  void play() {
    rt.frame(kDelta);
    if (auto* level = rt.world().find<game::gameplay>()) level->startGame();
    rt.frame(kDelta);
  }
};

void BM_GameSceneLoad(benchmark::State& state) {
  Game g(false);
  if (!g.error.empty()) return state.SkipWithError(g.error.c_str());
  const auto t0 = std::chrono::steady_clock::now();
  if (!g.load()) return state.SkipWithError(g.error.c_str());
  const double first =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  for (auto _ : state)
    if (!g.load()) return state.SkipWithError(g.error.c_str());
  state.counters["first_load_ms"] = first;
  state.counters["objects"] = static_cast<double>(g.rt.world().activeScene()->objectCount());
}
BENCHMARK(BM_GameSceneLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlayingFrameHeadless(benchmark::State& state) {
  Game g(false);
  if (!g.error.empty() || !g.load()) return state.SkipWithError(g.error.c_str());
  g.play();
  auto* input = g.rt.services().get<ui::Input>();
  input->setTouchControls(ui::TouchControls::Always);
  g.rt.frame(kDelta);
  auto* player = g.rt.world().find<game::c>();
  auto* looker = g.rt.world().find<game::look>();
  const Vec2 stick = player->Joystick->baseCenter();
  const Vec2 field =
      looker->fixedTouch->object().getComponent<ui::RectTransform>()->screenRect().center();
  input->post(ui::InputEvent::fingerDown(1, stick));
  input->post(ui::InputEvent::fingerDown(2, field));
  g.rt.frame(kDelta);
  input->post(ui::InputEvent::fingerMove(1, stick + Vec2(0, 120)));
  // The look finger sweeps to and fro: the body turns, the player walks in circles.
  int frame = 0;
  auto drag = [&] {
    const float x =
        field.x + 60.0f * static_cast<float>((frame / 20) % 2 == 0 ? frame % 20 : 20 - frame % 20);
    input->post(ui::InputEvent::fingerMove(2, {x, field.y}));
    ++frame;
  };
  for (int i = 0; i < 120; ++i) drag(), g.rt.frame(kDelta);
  const auto begin = std::chrono::steady_clock::now();
  const uint64_t allocsBefore = benchsupport::allocations();
  for (auto _ : state) {
    drag();
    g.rt.frame(kDelta);
  }
  const uint64_t allocs = benchsupport::allocations() - allocsBefore;
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count() /
      static_cast<double>(state.iterations());
  const Vec3 at = player->object().transform().position();
  state.counters["us_per_frame"] = us;
  state.counters["budget_pct"] = us / (kDelta * 1e6) * 100;
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocs) / static_cast<double>(state.iterations());
  state.counters["x"] = at.x;
  state.counters["z"] = at.z;
}
BENCHMARK(BM_PlayingFrameHeadless)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The menu standing on screen, headless and in a window: what a frame of it
// allocates (in the window, after the driver's first compiles).
void BM_MenuFrame(benchmark::State& state) {
  const bool window = state.range(0) != 0;
  Game g(window);
  if (!g.error.empty() || !g.load(0)) return state.SkipWithError(g.error.c_str());
  auto frame = [&] {
    g.rt.frame(kDelta);
    if (window) g.platform->present();
  };
  for (int i = 0; i < 120; ++i) frame();
  const uint64_t allocsBefore = benchsupport::allocations();
  for (auto _ : state) frame();
  state.counters["allocs_per_frame"] =
      static_cast<double>(benchsupport::allocations() - allocsBefore) /
      static_cast<double>(state.iterations());
}
BENCHMARK(BM_MenuFrame)->ArgName("window")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The HUD of the playing level: its layout and its draw list (what the
// renderer then uploads), as every frame pays for them.
void BM_HudLayoutAndDraw(benchmark::State& state) {
  Game g(false);
  if (!g.error.empty() || !g.load()) return state.SkipWithError(g.error.c_str());
  g.play();
  auto* ui = g.rt.findModule<ui::UiModule>();
  ui->inputState().setTouchControls(ui::TouchControls::Always);
  render::DrawList2D list;
  list.setScreenSize({1280, 720});
  for (auto _ : state) {
    ui->layout().build(g.rt.ctx(), ui->inputState());
    list.clear();
    ui->draw(list);
  }
  state.counters["nodes"] = static_cast<double>(ui->layout().nodeCount());
  state.counters["vertices"] = static_cast<double>(list.vertices().size());
  state.counters["draw_calls"] = static_cast<double>(list.commands().size());
}
BENCHMARK(BM_HudLayoutAndDraw)->Unit(benchmark::kMicrosecond);

// One lay of the trail: the marker, the path from the player in the west
// ward to the car, and a print every ~0.7 m; the old trail goes at the frame's
// end, outside the timing.
void BM_FootstepsTrailAcrossTheWard(benchmark::State& state) {
  Game g(false);
  if (!g.error.empty() || !g.load()) return state.SkipWithError(g.error.c_str());
  g.play();
  auto* player = g.rt.world().find<game::c>();
  auto* guide = g.rt.world().find<game::footStepInstantiator>();
  SceneObject* car = g.rt.world().findObject("/Yard/Parking/Car/body_exterior7");
  if (!player || !guide || !car) return state.SkipWithError("no player, guide or car");
  player->object().transform().setPosition({-15.2f, 0, -3.6f});
  g.rt.frame(kDelta);
  size_t prints = 0;
  using clock = std::chrono::steady_clock;
  std::vector<double> ms;
  for (auto _ : state) {
    game::mark(*car);
    const auto t0 = clock::now();
    guide->instantiate();
    ms.push_back(std::chrono::duration<double, std::milli>(clock::now() - t0).count());
    state.PauseTiming();
    prints = guide->trail().size();
    g.rt.frame(kDelta);
    state.ResumeTiming();
  }
  state.counters["ms_median"] = benchsupport::median(ms);
  state.counters["prints"] = static_cast<double>(prints);
  state.counters["path_m"] = guide->path.length;
}
BENCHMARK(BM_FootstepsTrailAcrossTheWard)->Unit(benchmark::kMicrosecond)->Iterations(200);

// CPU time of every thread of the process so far.
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Where the player stands for the game-view table: feet on the floor, the
// body's yaw and the look's pitch (degrees). From the camera spots of
// tools/wardgen/ward_anchors.json where there is one, eye height 1.6 m below.
struct View {
  const char* name;
  Vec3 feet;
  float yaw, pitch;
};
constexpr View kViews[] = {
    {"hall", {2.6f, 0, -6.9f}, -38, 4},
    {"upper corridor", {-21.0f, 4, 1.3f}, 90, 3},
    {"stair well", {-6.9f, 4, 0.5f}, 180, 22},  // the top of the west flight, down into the hall
    {"ward room", {-14.6f, 0, -0.9f}, 205, 10},
    {"yard", {-13.0f, 0, -23.0f}, 28, 2},  // the front of the building
    {"car", {26.2f, 0, -5.5f}, 22, 8},
    // Not a view to judge but the floor under every row: the ward room's
    // floor fills the picture, so what is left is the upscale, the HUD and
    // the engine's frame.
    {"floor", {-14.6f, 0, -0.9f}, 205, 89},
};

// Arguments: the view (kViews) and the light in hand (0 none, 1 lighter, 3
// torch: the one with its own shadow).
void BM_GameViewAgainstEmptyFrame(benchmark::State& state) {
  const View& view = kViews[state.range(0)];
  state.SetLabel(view.name);
  game::SceneLoadewr::lightEquipped = static_cast<int>(state.range(1));
  Game g(true);
  if (!g.platform) return state.SkipWithError(("no GL context: " + g.error).c_str());
  if (!g.load()) return state.SkipWithError(g.error.c_str());
  g.play();
  auto* player = g.rt.world().find<game::c>();
  player->object().transform().setPositionAndRotation(view.feet, quatFromEuler({0, view.yaw, 0}));
  if (auto* looker = g.rt.world().find<game::look>()) looker->setPitch(view.pitch);
  auto* gl = dynamic_cast<render::GlRenderer*>(g.platform->renderer().get());
  if (!gl) return state.SkipWithError("the window has no GL renderer");
  for (int i = 0; i < 30; ++i) g.rt.frame(kDelta);
  using clock = std::chrono::steady_clock;
  std::vector<double> empty, game, emptyCpu, gameCpu;
  uint64_t allocations = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    const double c0 = processCpuMs();
    gl->renderEmpty();
    g.platform->present();
    auto t1 = clock::now();
    const double c1 = processCpuMs();
    const uint64_t before = benchsupport::allocations();
    g.rt.frame(kDelta);
    allocations += benchsupport::allocations() - before;
    g.platform->present();
    auto t2 = clock::now();
    empty.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    game.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    emptyCpu.push_back(c1 - c0);
    gameCpu.push_back(processCpuMs() - c1);
  }
  // The picture of the row, to hold two builds' side by side.
  if (const char* shots = std::getenv("GRINHOUSE_BENCH_SHOTS")) {
    gl->requestScreenshot(std::string(shots) + "/" + std::to_string(state.range(0)) + "-" +
                          std::to_string(state.range(1)) + ".png");
    g.rt.frame(kDelta);
    g.platform->present();
  }
  const double e = benchsupport::median(empty), r = benchsupport::median(game);
  state.counters["empty_ms_median"] = e;
  state.counters["game_ms_median"] = r;
  state.counters["x_empty_frame"] = r / e;
  // The work, whichever thread did it (llvmpipe's rasterisers too): steadier
  // than wall time when other programs share the cores.
  state.counters["game_cpu_ms"] = benchsupport::median(gameCpu);
  state.counters["empty_cpu_ms"] = benchsupport::median(emptyCpu);
  state.counters["draw_calls"] = gl->stats().drawCalls;
  state.counters["renderer_cpu_ms"] = gl->stats().cpuMs;
  state.counters["lights"] = gl->stats().lights;
  state.counters["batches"] = gl->stats().batches;
  state.counters["triangles"] = static_cast<double>(gl->stats().triangles);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameViewAgainstEmptyFrame)
    ->ArgNames({"view", "light"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
