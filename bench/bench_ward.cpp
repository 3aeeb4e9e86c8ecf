// The Ward (assets/scenes/ward_preview.json, written by tools/wardgen/ward.py):
// a whole load through the scene manager (read, build, navigation bake), the
// bake alone, and the geometry the level hands the renderer and the bake.
//
//   cmake --preset release && cmake --build --preset release --target bench_ward
//   build/release/bench/bench_ward
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_support.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"
#include "engine/core/mesh.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/nav/nav.hpp"
#include "engine/render/null_renderer.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/scene_manager.hpp"

using namespace engine;

namespace {

struct Loader {
  Runtime rt;
  std::shared_ptr<scene::SceneManager> scenes;
  Loader() {
    configureLog(false, true);
    rt.services().require<AssetLibrary>().setRoot(benchsupport::findAssets());
    rt.addModule(render::NullRenderer::install(rt));
    scenes = std::make_shared<scene::SceneManager>(rt);
    scenes->setWaitForLoader(true);
    rt.addModule(scenes);
    rt.services().provide(scenes);
    scenes->loadBuildList();
  }
  std::string load() {
    auto l = scenes->loadSceneFile("scenes/ward_preview.json");
    return l->status() == scene::LoadStatus::Ready ? std::string() : l->error();
  }
};

// Read, build and bake: what the player waits for behind the loading bar
// (a build-list scene reads its baked mesh from the cache instead).
void BM_WardLoad(benchmark::State& state) {
  Loader l;
  for (auto _ : state) {
    const std::string error = l.load();
    if (!error.empty()) state.SkipWithError(error.c_str());
  }
  Scene& s = *l.rt.world().activeScene();
  int64_t triangles = 0;
  std::function<void(const SceneObject&)> count = [&](const SceneObject& o) {
    if (auto* f = o.getComponent<MeshFilter>(); f && f->mesh) triangles += f->mesh->triangleCount();
    for (const auto& c : o.children()) count(*c);
  };
  for (const auto& r : s.roots()) count(*r);
  state.counters["objects"] = static_cast<double>(s.objectCount());
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_WardLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// The navigation bake alone, from the collected input.
void BM_WardBake(benchmark::State& state) {
  Loader l;
  if (const std::string error = l.load(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const nav::NavBakeInput input = nav::collectNavInput(*l.rt.world().activeScene());
  nav::NavBakeResult result;
  for (auto _ : state) {
    result = nav::bakeNavMesh(input);
    benchmark::DoNotOptimize(result);
  }
  state.counters["input_triangles"] = static_cast<double>(input.triangleCount());
  state.counters["polygons"] = result.data ? result.data->polygons : 0;
}
BENCHMARK(BM_WardBake)->Unit(benchmark::kMillisecond)->Iterations(5);

// A path across the level: the store room upstairs to the car in the yard.
void BM_WardPathStoreRoomToCar(benchmark::State& state) {
  Loader l;
  if (const std::string error = l.load(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto* nav = l.rt.world().activeScene()->findSystem<nav::NavWorld>();
  nav::NavPath path;
  for (auto _ : state) {
    nav->calculatePath({-20, 4, -4}, {27.5f, 0, 1.5f}, path);
    benchmark::DoNotOptimize(path);
  }
  state.counters["corners"] = static_cast<double>(path.corners.size());
  state.counters["metres"] = path.length;
}
BENCHMARK(BM_WardPathStoreRoomToCar)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
