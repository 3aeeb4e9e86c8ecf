// The renderer's cost at 1280 x 720 on whatever GL this machine has (llvmpipe
// under Xvfb here): an empty frame (clear + swap, the floor) and a frame of
// the demo room (assets/scenes/render_demo.json: lamp, player's spot light
// with its shadow map, candle flame, fog, path line, static batches), in the
// same run. Reported per frame, with draw calls, triangles and the ratio of
// the room to the floor.
//
//   cmake --preset release && cmake --build --preset release --target bench_render
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/bench_render
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/bench_support.hpp"
#include "engine/app/platform_sdl.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"
#include "engine/core/mesh_builder.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/null_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_manager.hpp"

using namespace engine;

namespace {

// One window for the whole run: both benchmarks draw on the same surface.
struct Window {
  Runtime rt;
  std::shared_ptr<Platform> platform;
  std::shared_ptr<render::GlRenderer> renderer;
  std::shared_ptr<scene::SceneManager> scenes;
  std::string error;
  double emptyNs = 0;  // the floor, measured first

  Window() {
    configureLog(false, true);
    Platform::Config config;
    config.vsync = false;
    config.resizable = false;
    platform = Platform::open(config, error);
    if (!platform) return;
    renderer = platform->renderer();
    rt.addModule(platform);
    rt.addModule(renderer);
    rt.services().require<AssetLibrary>().setRoot(benchsupport::findAssets());
    scenes = std::make_shared<scene::SceneManager>(rt);
    scenes->setWaitForLoader(true);
    rt.addModule(scenes);
    if (!scenes->loadBuildList()) {
      error = "no build list under " + rt.services().require<AssetLibrary>().root();
      platform.reset();
      return;
    }
    auto load = scenes->loadSceneFile("scenes/render_demo.json");
    if (load->status() != scene::LoadStatus::Ready) {
      error = "the demo room does not load: " + load->error();
      platform.reset();
    }
  }
  static Window& get() {
    static Window w;
    return w;
  }
};

void BM_EmptyFrame(benchmark::State& state) {
  Window& w = Window::get();
  if (!w.platform) return state.SkipWithError(("no GL context: " + w.error).c_str());
  for (int i = 0; i < 30; ++i) w.renderer->renderEmpty(), w.platform->present();
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    w.renderer->renderEmpty();
    w.platform->present();
  }
  const double ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count() /
      static_cast<double>(state.iterations());
  w.emptyNs = ns;
  state.counters["ms_per_frame"] = ns / 1e6;
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_DemoRoomFrame(benchmark::State& state) {
  Window& w = Window::get();
  if (!w.platform) return state.SkipWithError(("no GL context: " + w.error).c_str());
  for (int i = 0; i < 30; ++i) w.rt.frame(1.0 / 60), w.platform->present();
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    w.rt.frame(1.0 / 60);
    w.platform->present();
  }
  const double ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count() /
      static_cast<double>(state.iterations());
  const render::FrameStats& st = w.renderer->stats();
  state.counters["ms_per_frame"] = ns / 1e6;
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["triangles"] = static_cast<double>(st.triangles);
  state.counters["renderer_cpu_ms"] = st.cpuMs;
  if (w.emptyNs > 0) state.counters["x_empty_frame"] = ns / w.emptyNs;
}
BENCHMARK(BM_DemoRoomFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The two frames alternated, each timed on its own: on a machine whose load
// comes and goes, the medians of the pair give the fairest ratio.
void BM_RoomAgainstEmptyInterleaved(benchmark::State& state) {
  Window& w = Window::get();
  if (!w.platform) return state.SkipWithError(("no GL context: " + w.error).c_str());
  using clock = std::chrono::steady_clock;
  std::vector<double> empty, room;
  for (auto _ : state) {
    auto t0 = clock::now();
    w.renderer->renderEmpty();
    w.platform->present();
    auto t1 = clock::now();
    w.rt.frame(1.0 / 60);
    w.platform->present();
    auto t2 = clock::now();
    empty.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    room.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  const double e = benchsupport::median(empty), r = benchsupport::median(room);
  state.counters["empty_ms_median"] = e;
  state.counters["room_ms_median"] = r;
  state.counters["x_empty_frame"] = r / e;
  state.counters["draw_calls"] = w.renderer->stats().drawCalls;
  state.counters["triangles"] = static_cast<double>(w.renderer->stats().triangles);
}
BENCHMARK(BM_RoomAgainstEmptyInterleaved)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->UseRealTime();

// The CPU half every frame pays, GL or not (headless bots too): 2,000 mesh
// renderers in a 70 x 60 m level, 40 lights, culled by one camera.
void BM_CullAndStampHeadless(benchmark::State& state) {
  Runtime rt;
  auto null = render::NullRenderer::install(rt, {1280, 720});
  rt.addModule(null);
  Scene& scene = *rt.world().activeScene();
  auto cube = MeshBuilder().box({0, 0, 0}, {1, 1, 1}).build();
  for (int i = 0; i < 2000; ++i) {
    SceneObject& o = scene.createObject("prop" + std::to_string(i));
    o.transform().setPosition(
        {static_cast<float>(i % 50) * 1.4f - 35, 0.5f, static_cast<float>(i / 50) * 1.5f - 30});
    o.addComponent<MeshFilter>().mesh = cube;
    o.addComponent<render::MeshRenderer>();
  }
  for (int i = 0; i < 40; ++i)
    scene.createObject("lamp" + std::to_string(i)).addComponent<render::Light>();
  SceneObject& cam = scene.createObject("Camera");
  cam.transform().setPosition({0, 1.6f, -30});
  cam.addComponent<render::Camera>();
  for (int i = 0; i < 10; ++i) rt.frame(1.0 / 60);
  for (auto _ : state) rt.frame(1.0 / 60);
  state.counters["visible"] = null->stats().visibleRenderers;
}
BENCHMARK(BM_CullAndStampHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
