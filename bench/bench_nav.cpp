// Navigation on a level-sized fixture: a 60 x 60 m floor, a 20 x 20 m upper
// floor at 4 m reached by a ramp, and 100 box obstacles (seeded), baked with
// Recast's demo parameters (cells 0.3 / 0.2 m, agent 0.6 m x 2 m, climb 0.9,
// 45 degrees, watershed). Measures the bake, the cache load (file read,
// checksum and the mesh made ready for queries), calculatePath between points
// of the mesh, and the agents' step of a frame.
//
//   cmake --preset release && cmake --build --preset release -j8
//   build/release/bench/bench_nav
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/core/core.hpp"
#include "engine/core/random.hpp"
#include "engine/nav/nav.hpp"
#include "engine/nav/nav_cache.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/runtime/runtime.hpp"

using namespace engine;
using namespace engine::nav;

namespace {

NavBakeSettings levelSettings() {
  NavBakeSettings s;
  s.cellSize = 0.3f;
  s.cellHeight = 0.2f;
  s.agentHeight = 2.0f;
  s.agentRadius = 0.6f;
  s.agentMaxClimb = 0.9f;
  s.agentMaxSlope = 45.0f;
  s.regionMinSize = 8;
  s.regionMergeSize = 20;
  s.edgeMaxLength = 12.0f;
  s.edgeMaxError = 1.3f;
  s.vertsPerPoly = 6;
  s.detailSampleDistance = 6.0f;
  s.detailSampleMaxError = 1.0f;
  s.partition = NavPartition::Watershed;
  s.filterLowHangingObstacles = false;
  s.filterLedgeSpans = false;
  s.filterWalkableLowHeightSpans = false;
  return s;
}

NavBakeInput levelInput() {
  NavBakeInput in;
  in.name = "bench level";
  in.settings = levelSettings();
  const Quat none(1, 0, 0, 0);
  in.addBox({0, -0.25f, 0}, {60, 0.5f, 60}, none, NavArea::Walkable);
  in.addBox({15, 3.75f, 15}, {20, 0.5f, 20}, none, NavArea::Walkable);
  // 11.17 m long at 21.8 degrees: from the ground at x = -5.1 to the upper floor at x = 5.
  in.addBox({0.0928f, 1.7679f, 15}, {11.17f, 0.5f, 4}, angleAxis(21.8011f, {0, 0, 1}),
            NavArea::Walkable);
  Random rng(7);
  for (int i = 0; i < 100; ++i) {
    const Vec3 size(rng.range(1.0f, 3.0f), rng.range(1.0f, 3.0f), rng.range(1.0f, 3.0f));
    const Vec3 at(rng.range(-28.0f, 28.0f), size.y * 0.5f, rng.range(-28.0f, 28.0f));
    in.addBox(at, size, none, NavArea::NotWalkable);
  }
  return in;
}

const NavBakeResult& levelBake() {
  static const NavBakeResult r = bakeNavMesh(levelInput());
  return r;
}

// 1,000 points of the mesh (seeded), on both floors.
std::vector<Vec3> meshPoints(const NavMesh& mesh) {
  std::vector<Vec3> pool;
  Random rng(99);
  while (pool.size() < 1000) {
    const Vec3 p(rng.range(-30.0f, 30.0f), rng.value() < 0.2 ? 4.0f : 0.0f,
                 rng.range(-30.0f, 30.0f));
    NavPoint on = mesh.nearestPoint(p, 0.5f);
    if (on.found) pool.push_back(on.position);
  }
  return pool;
}

void BM_NavBake(benchmark::State& state) {
  const NavBakeInput in = levelInput();
  int polygons = 0;
  for (auto _ : state) {
    NavBakeResult r = bakeNavMesh(in);
    polygons = r.data ? r.data->polygons : 0;
    benchmark::DoNotOptimize(r);
  }
  state.counters["polygons"] = polygons;
  state.counters["triangles"] = static_cast<double>(in.triangleCount());
}
BENCHMARK(BM_NavBake)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NavCacheLoad(benchmark::State& state) {
  const NavBakeInput in = levelInput();
  const std::string dir = (std::filesystem::temp_directory_path() / "grinhouse-bench-nav").string();
  std::filesystem::create_directories(dir);
  const NavCacheLocation loc{dir + "/level.navmesh", ""};
  std::string error;
  writeNavMeshFile(loc.primary, *levelBake().data, &error);
  for (auto _ : state) {
    NavBakeResult r = loadOrBake(in, loc);  // hashes the input, reads and checks the file
    if (r.status != BakeStatus::Loaded) state.SkipWithError("the cache missed");
    auto mesh = NavMesh::create(r.data);
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(loc.primary)) / 1024.0;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_NavCacheLoad)->Unit(benchmark::kMillisecond);

void BM_NavPathQuery(benchmark::State& state) {
  auto mesh = NavMesh::create(levelBake().data);
  const std::vector<Vec3> pool = meshPoints(*mesh);
  Random rng(99);
  std::vector<std::pair<Vec3, Vec3>> pairs(10000);
  for (auto& [a, b] : pairs) {
    a = pool[static_cast<size_t>(rng.value() * 1000)];
    b = pool[static_cast<size_t>(rng.value() * 1000)];
  }
  NavPath path;
  size_t i = 0;
  double length = 0;
  int64_t empty = 0, count = 0;
  for (auto _ : state) {
    const auto& [a, b] = pairs[i];
    i = (i + 1) % pairs.size();
    mesh->calculatePath(a, b, path);
    length += path.length;
    empty += path.corners.empty();
    ++count;
  }
  state.counters["mean_path_m"] = length / static_cast<double>(count);
  state.counters["empty_paths"] = static_cast<double>(empty);
  state.counters["polygons"] = levelBake().data->polygons;
}
BENCHMARK(BM_NavPathQuery)->Unit(benchmark::kMicrosecond);

// One frame's agent step: `agents` walkers criss-crossing the level.
void BM_NavAgentsStep(benchmark::State& state) {
  Runtime rt;
  Scene& scene = *rt.world().activeScene();
  NavWorld& nav = scene.system<NavWorld>();
  nav.install(levelBake().data);
  const std::vector<Vec3> pool = meshPoints(*nav.mesh());
  std::vector<NavAgent*> agents;
  for (int i = 0; i < state.range(0); ++i) {
    SceneObject& o = scene.createObject("agent" + std::to_string(i));
    o.transform().setPosition(pool[static_cast<size_t>(i * 37 % 1000)]);
    NavAgent& a = o.addComponent<NavAgent>();
    a.speed = 3;
    a.acceleration = 3;
    agents.push_back(&a);
  }
  size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (NavAgent* a : agents)
      if (!a->hasPath() || a->remainingDistance() < 0.5f)
        a->setDestination(pool[(next++ * 101) % pool.size()]);
    state.ResumeTiming();
    nav.lateStep(1.0f / 60, 1.0f / 60);
  }
}
BENCHMARK(BM_NavAgentsStep)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
