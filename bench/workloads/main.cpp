// The standard workloads: behaviours, physics, ray casts, the nav mesh and
// scene loading, run through the engine's public API on fixed inputs so that
// the figures compare with other engines'. Prints one line per figure,
//   RESULT name=<figure> value=<number> unit=<unit>
// and nothing else on stdout; exits 1 when a check fails.
//
//   workloads [--quick] [--only behaviours|physics|raycast|navmesh|scene_load]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/core.hpp"
#include "engine/core/mesh_builder.hpp"
#include "engine/nav/nav.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_settings.hpp"
#include "engine/physics/queries.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_reader.hpp"

using namespace engine;
using Wall = std::chrono::steady_clock;

namespace {

// Every workload's runtime reads the shipped assets.
void useShippedAssets(Runtime& rt) {
  rt.services().require<AssetLibrary>().setRoot(std::string(GRINHOUSE_BENCH_DATA) +
                                                "/../../assets");
}

// Set from the command line before any workload runs. It cuts the number of timed rounds (60
// frames instead of 600, one bake instead of three) and leaves every check as strict; the physics
// workload doesn't read it and always runs its 500 frames.
bool gQuick = false;
// Only ever cleared, so one failed check anywhere in the run decides the exit code.
bool gOk = true;

void result(const char* name, double value, const char* unit) {
  std::printf("RESULT name=%s value=%.6g unit=%s\n", name, value, unit);
}

// Reports on stderr, which keeps stdout to RESULT lines, and returns normally, so the workload
// still prints its remaining figures after a failure.
void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  gOk = false;
}

double usSince(Wall::time_point t) {
  return std::chrono::duration<double, std::micro>(Wall::now() - t).count();
}

// The workloads' one random generator: a 31-bit LCG in 64-bit integers.
struct Lcg {
  // Stays below 2^31 after each step, so the product with the multiplier stays below 2^62 and
  // can't overflow 64 bits. Seed 99 gives 109248021600 mod 2^31 = 1873839200, and next() returns
  // about 0.8726. The result is always below 1.
  uint64_t state;
  double next() {
    state = (state * 1103515245ull + 12345ull) % 2147483648ull;
    return static_cast<double>(state) / 2147483648.0;
  }
  float range(double a, double b) { return static_cast<float>(a + (b - a) * next()); }
};

// Takes a copy, so the caller's samples keep their order. Needs at least one sample; an even count
// gives the upper of the two middle values.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// ---------------------------------------------------------------------------
// behaviours

class FrameTimer : public Behaviour {
 public:
  // One entry per frame, so the index is the frame number, counted from 0 and including the
  // warm-up.
  std::vector<Wall::time_point> stamps;
  void update() override { stamps.push_back(Wall::now()); }
};

// The load being measured: each update reads the clock's delta, adds it up and turns its own
// transform once.
class Turner : public Behaviour {
 public:
  float acc = 0;
  void update() override {
    acc += time().deltaTime();
    // Built on the first call and then shared by every Turner, so the timed frames pay for the
    // rotation and not for making the quaternion. The angle is 0.001 radians, converted to
    // degrees.
    static const Quat kTurn = angleAxis(0.001f * kRadToDeg, kUp);
    transform().rotate(kTurn, Space::Self);
  }
};

// Returns the mean microseconds per frame with `objects` Turners in the scene. With 0 only the
// timer is left, which gives the cost of an empty frame to subtract from the loaded one.
double behaviourPhase(int objects) {
  Runtime rt;
  useShippedAssets(rt);
  rt.clock().setFixedDeltaTime(1.0);  // physics about once a second: not what this measures
  Scene& s = *rt.world().activeScene();
  auto& timer = s.createObject("timer").addComponent<FrameTimer>();
  for (int i = 0; i < objects; ++i) {
    SceneObject& o = s.createObject("o" + std::to_string(i));
    // Rows of 32 on the ground plane: i = 33 lands at (1, 0, 1).
    o.transform().setPosition({static_cast<float>(i % 32), 0, static_cast<float>(i / 32)});
    o.addComponent<Turner>();
  }
  const int warm = 30, timed = gQuick ? 60 : 600;
  // The extra frame supplies the closing stamp. A quick run makes 30 + 60 + 1 = 91 frames, stamps
  // 0 to 90, and measures stamp 90 minus stamp 30.
  for (int i = 0; i < warm + timed + 1; ++i) rt.frame(1.0 / 60);
  // The timer's update comes once a frame: from its first timed update to the
  // one after the last timed frame is exactly `timed` frames.
  auto& st = timer.stamps;
  double total = std::chrono::duration<double, std::micro>(st[static_cast<size_t>(warm + timed)] -
                                                           st[static_cast<size_t>(warm)])
                     .count();
  return total / timed;
}

void behaviours() {
  result("behaviours_empty", behaviourPhase(0), "us");
  result("behaviours", behaviourPhase(1000), "us");
}

// ---------------------------------------------------------------------------
// physics

void physicsWorkload() {
  // Drops 200 unit cubes onto a fixed floor, times each of 500 frames (10 simulated seconds) and
  // then checks that the pile came to rest where it should.
  Runtime rt;
  useShippedAssets(rt);
  // Has to equal the delta passed to rt.frame() below; otherwise a frame would hold no step or
  // several, and the figures would no longer be per step.
  rt.clock().setFixedDeltaTime(0.02);
  Scene& s = *rt.world().activeScene();
  auto& settings = s.createObject("settings").addComponent<physics::PhysicsSettings>();
  settings.gravity = {0, -9.8f, 0};
  settings.collisionMargin = 0.04f;
  settings.apply();
  SceneObject& floor = s.createObject("floor");
  // The floor is 1 thick, so its top face lies at y = 0.
  floor.transform().setPosition({0, -0.5f, 0});
  auto& fc = floor.addComponent<physics::BoxCollider>();
  fc.setSize({60, 1, 60});
  fc.setFriction(1);
  fc.setBounciness(0);
  std::vector<physics::RigidBody*> bodies;
  for (int k = 0; k < 200; ++k) {
    // Two layers of 10 x 10 columns. k = 137 gives ix 7, iz 3, layer 1, and so the position (3.75,
    // 11, -2.25), directly above cube 37 at height 1.
    int ix = k % 10, iz = (k / 10) % 10, layer = k / 100;
    SceneObject& o = s.createObject("cube" + std::to_string(k));
    // Columns are 1.5 apart, leaving 0.5 between neighbouring unit cubes. The (ix + iz) % 10 term
    // staggers the starting heights, so the cubes don't all land at the same moment.
    o.transform().setPosition({(ix - 4.5f) * 1.5f,
                               1.0f + 10.0f * layer + static_cast<float>((ix + iz) % 10),
                               (iz - 4.5f) * 1.5f});
    auto& c = o.addComponent<physics::BoxCollider>();
    c.setSize({1, 1, 1});
    c.setFriction(1);
    c.setBounciness(0);
    auto& b = o.addComponent<physics::RigidBody>();
    b.setMass(1);
    b.setDrag(0.1f);
    b.setAngularDrag(0.1f);
    // The asleep check at the end depends on this.
    b.setCanSleep(true);
    bodies.push_back(&b);
  }
  std::vector<double> step;
  for (int i = 0; i < 500; ++i) {
    auto t = Wall::now();
    rt.frame(0.02);  // exactly one physics step per frame
    step.push_back(usSince(t));
  }
  // Mean over the half-open range [from, to) of the recorded step times.
  auto mean = [&](size_t from, size_t to) {
    return std::accumulate(step.begin() + static_cast<long>(from),
                           step.begin() + static_cast<long>(to), 0.0) /
           static_cast<double>(to - from);
  };
  int asleep = 0;
  double y = 0;
  for (auto* b : bodies) {
    asleep += b->isSleeping() ? 1 : 0;
    y += b->position().y;
  }
  y /= static_cast<double>(bodies.size());
  result("physics", mean(0, 500), "us");
  result("physics_first150", mean(0, 150), "us");
  result("physics_last100", mean(400, 500), "us");
  result("physics_asleep", asleep, "bodies");
  result("physics_mean_y", y, "m");
  // Sleep is part of what is measured: the last 100 frames are meant to show the cost of a pile at
  // rest, so a body still awake makes that figure mean something else.
  check(asleep == 200, "physics_asleep == 200");
  // Each column ends as a stack of two, with centres at 0.5 and 1.5, which average 1.0. A cube
  // that fell off its partner would pull the mean down.
  check(std::abs(y - 1.0) <= 0.01, "physics_mean_y within 1.000 +- 0.01");
}

// ---------------------------------------------------------------------------
// raycast

void raycastWorkload() {
  // Casts the same 10,000 rays at 500 fixed boxes in every round. Both generators have constant
  // seeds, so the share of hits is known in advance and shows whether the queries still answer
  // correctly.
  Runtime rt;
  useShippedAssets(rt);
  Scene& s = *rt.world().activeScene();
  Lcg boxes{12345};
  for (int i = 0; i < 500; ++i) {
    // The order of the draws is part of the input: swapping two or adding one changes every later
    // box and with it the expected hit fraction.
    float x = boxes.range(-50, 50), y = boxes.range(1, 9), z = boxes.range(-50, 50);
    SceneObject& o = s.createObject("box" + std::to_string(i));
    o.transform().setPosition({x, y, z});
    o.addComponent<physics::BoxCollider>().setSize({2, 2, 2});
  }
  std::vector<physics::Ray> rays;
  Lcg r{777};
  for (int i = 0; i < 10000; ++i) {
    float ox = r.range(-50, 50), oy = r.range(0.5, 9.5), oz = r.range(-50, 50);
    // Pitch stays within 0.1 radians of level, so rays run through the band of boxes instead of
    // leaving it at once. The direction built from the two angles already has length 1.
    float yaw = r.range(0, 2 * 3.14159265358979323846), pitch = r.range(-0.1, 0.1);
    Vec3 dir{std::cos(yaw) * std::cos(pitch), std::sin(pitch), std::sin(yaw) * std::cos(pitch)};
    rays.push_back({{ox, oy, oz}, dir});
  }
  for (int i = 0; i < 3; ++i) rt.frame(0.02);
  const int timed = gQuick ? 5 : 60;
  double us = 0;
  size_t hits = 0;
  for (int f = 0; f < timed; ++f) {
    // The frame runs before the timer starts, so its cost is not in the figure.
    rt.frame(0.02);
    // Counted afresh each round. Nothing moves the boxes, so the last round's count stands for all
    // of them.
    hits = 0;
    auto t = Wall::now();
    for (const auto& ray : rays)
      if (physics::raycast(s, ray, 30.0f, physics::kAllLayers, physics::QueryTriggers::Ignore))
        ++hits;
    us += usSince(t);
  }
  double fraction = static_cast<double>(hits) / static_cast<double>(rays.size());
  // Time per single cast: a quick run divides by 5 x 10,000.
  result("raycast", us / (timed * static_cast<double>(rays.size())), "us");
  result("raycast_hit_fraction", fraction, "fraction");
  check(std::abs(fraction - 0.462) <= 0.005, "raycast_hit_fraction within 0.462 +- 0.005");
}

// ---------------------------------------------------------------------------
// navmesh

nlohmann::json readData(const char* file) {
  // A missing or malformed file makes parse() throw, and nothing in this program catches it, so
  // the run ends there.
  std::ifstream in(std::string(GRINHOUSE_BENCH_DATA) + "/" + file);
  return nlohmann::json::parse(in);
}

// Expects an array of at least three numbers.
Vec3 vec3(const nlohmann::json& a) {
  return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
}

// Builds the level from the layout file, times the bake, then times 10,000 path queries between
// points from the second file.
void navmeshWorkload() {
  nlohmann::json layout = readData("navmesh_layout.json");
  nlohmann::json points = readData("navmesh_points.json");
  Runtime rt;
  useShippedAssets(rt);
  Scene& s = *rt.world().activeScene();
  // Refers into `layout`, which therefore has to outlive it. Every key read below must be present,
  // since a const lookup neither inserts nor supplies a default.
  const auto& p = layout["navmesh_params"];
  auto& settings = s.createObject("nav").addComponent<nav::NavMeshSettings>();
  settings.cellSize = p["cell/size"].get<float>();
  settings.cellHeight = p["cell/height"].get<float>();
  settings.agentHeight = p["agent/height"].get<float>();
  settings.agentRadius = p["agent/radius"].get<float>();
  settings.agentMaxClimb = p["agent/max_climb"].get<float>();
  settings.agentMaxSlope = p["agent/max_slope"].get<float>();
  settings.regionMinSize = p["region/min_size"].get<int>();
  settings.regionMergeSize = p["region/merge_size"].get<int>();
  settings.edgeMaxLength = p["edge/max_length"].get<float>();
  settings.edgeMaxError = p["edge/max_error"].get<float>();
  settings.vertsPerPoly = p["polygon/verts_per_poly"].get<int>();
  settings.detailSampleDistance = p["detail/sample_distance"].get<float>();
  settings.detailSampleMaxError = p["detail/sample_max_error"].get<float>();
  settings.partition = nav::NavPartition::Watershed;
  settings.filterLowHangingObstacles = p["filter/low_hanging_obstacles"].get<bool>();
  settings.filterLedgeSpans = p["filter/ledge_spans"].get<bool>();
  settings.filterWalkableLowHeightSpans = p["filter/filter_walkable_low_height_spans"].get<bool>();
  int n = 0;
  for (const auto& b : layout["boxes"]) {
    // A box of `size` about `center`, turned about z by rot_z_rad (radians).
    Mat4 m = glm::translate(Mat4(1), vec3(b["center"])) *
             glm::rotate(Mat4(1), b["rot_z_rad"].get<float>(), Vec3(0, 0, 1));
    MeshBuilder mb;
    mb.setMaxEdge(0);
    mb.box({0, 0, 0}, vec3(b["size"]));
    Mesh unit = *mb.build();
    // Merging through `m` writes the placement into the vertices, so the object's own transform
    // stays at its default. The matrix turns the box first and moves it second, which makes it
    // spin about its own centre.
    MeshBuilder placed;
    placed.merge(unit, m);
    SceneObject& o = s.createObject("box" + std::to_string(n++));
    o.addComponent<MeshFilter>().mesh = placed.build();
    o.addComponent<nav::NavMeshSource>().area = nav::NavArea::Walkable;
  }
  std::vector<double> bakes;
  // Each round bakes the whole scene again; the median keeps one slow bake from shifting the
  // figure.
  for (int i = 0; i < (gQuick ? 1 : 3); ++i) {
    auto t = Wall::now();
    nav::NavBakeResult baked = nav::bakeNow(s);
    bakes.push_back(usSince(t) / 1000.0);
    check(baked.status == nav::BakeStatus::Baked, "the nav mesh bakes");
  }
  std::vector<Vec3> pool;
  for (const auto& q : points["pool_points"]) pool.push_back(vec3(q));
  Lcg r{99};
  std::vector<std::pair<Vec3, Vec3>> pairs;
  for (int i = 0; i < 10000; ++i) {
    // next() is below 1, so the index runs from 0 to 999 and the pool must hold at least 1,000
    // points. The first draw from seed 99 picks point 872. All pairs are drawn before the timer
    // starts.
    const Vec3& a = pool[static_cast<size_t>(std::floor(r.next() * 1000))];
    const Vec3& b = pool[static_cast<size_t>(std::floor(r.next() * 1000))];
    pairs.emplace_back(a, b);
  }
  nav::NavWorld& world = s.system<nav::NavWorld>();
  nav::NavPath path;
  double length = 0;
  int empty = 0;
  auto t = Wall::now();
  for (const auto& [a, b] : pairs) {
    world.calculatePath(a, b, path);
    // A partial path counts as empty too, and its length stays out of the mean.
    if (path.status != nav::PathStatus::Complete || path.corners.empty()) {
      ++empty;
    } else {
      length += path.length;
    }
  }
  double us = usSince(t) / static_cast<double>(pairs.size());
  // Averages over the complete paths only. If there were none, this is 0/0, and the resulting NaN
  // fails the length check as well.
  double mean = length / static_cast<double>(pairs.size() - static_cast<size_t>(empty));
  result("navmesh_bake", median(bakes), "ms");
  result("navmesh_path_query", us, "us");
  result("navmesh_mean_path_m", mean, "m");
  result("navmesh_empty_paths", empty, "paths");
  check(empty == 0, "navmesh_empty_paths == 0");
  check(std::abs(mean - 34.9) <= 1.0, "navmesh_mean_path_m about 34.9");
}

// ---------------------------------------------------------------------------
// scene_load

std::string workloadScene() {
  // Writes the scene as JSON text: 5 groups of 19 nodes with 20 leaves each, so 5 + 95 + 1,900 =
  // 2,000 objects below the root.
  nlohmann::json leaves, level2, level1;
  nlohmann::json root = {{"name", "root"}};
  nlohmann::json top = nlohmann::json::array();
  for (int a = 0; a < 5; ++a) {
    nlohmann::json l1 = {{"name", "a" + std::to_string(a)}, {"position", {20 * a, 0, 0}}};
    nlohmann::json kids = nlohmann::json::array();
    for (int b = 0; b < 19; ++b) {
      nlohmann::json l2 = {{"name", "b" + std::to_string(b)}, {"position", {0, 0, 2 * b}}};
      nlohmann::json leafs = nlohmann::json::array();
      for (int c = 0; c < 20; ++c) {
        nlohmann::json leaf = {{"name", "c" + std::to_string(c)},
                               {"position", {0.5 * c, 0.25 * (c % 4), 0}}};
        // Only even leaves carry a mesh and a renderer, 950 in all; the others are bare
        // transforms.
        if (c % 2 == 0)
          leaf["components"] = {
              {{"type", "MeshFilter"}, {"fields", {{"mesh", "tessellate 0; box 1 1 1"}}}},
              {{"type", "MeshRenderer"}, {"fields", {{"material", "concrete"}}}}};
        leafs.push_back(std::move(leaf));
      }
      l2["children"] = std::move(leafs);
      kids.push_back(std::move(l2));
    }
    l1["children"] = std::move(kids);
    top.push_back(std::move(l1));
  }
  root["children"] = std::move(top);
  nlohmann::json scene = {{"format", 1}, {"name", "scene_load"}, {"objects", {root}}};
  return scene.dump();
}

void sceneLoadWorkload() {
  const std::string text = workloadScene();
  Runtime rt;
  useShippedAssets(rt);
  scene::SceneManager scenes(rt);
  // This first load is not timed. It checks the scene before anything is measured and takes any
  // first-use costs out of the figures.
  auto once = scenes.loadSceneText(text, "scene_load.json");
  check(once->status() == scene::LoadStatus::Ready, "the scene loads");
  check(rt.world().activeScene()->objectCount() == 2001, "a root and 2,000 objects");
  const int timed = gQuick ? 1 : 5;
  double total = 0, parse = 0, instance = 0;
  for (int i = 0; i < timed; ++i) {
    auto t = Wall::now();
    scenes.loadSceneText(text, "scene_load.json");
    total += usSince(t);
  }
  // Repeats the load by hand in two halves, text to description and description to live scene, to
  // show where the time goes.
  for (int i = 0; i < timed; ++i) {
    scene::SceneDesc desc;
    scene::LoadErrors errors;
    auto t = Wall::now();
    scene::SceneReader(rt.services().require<scene::Project>(),
                       rt.services().require<AssetLibrary>())
        .readScene(text, "scene_load.json", desc, errors);
    parse += usSince(t);
    // Restarting the timer here keeps the two halves from overlapping.
    t = Wall::now();
    auto next = std::make_unique<Scene>(rt.ctx(), "scene_load", -1);
    scene::Instantiator build(desc.roots, *next, nullptr, errors);
    build.run();
    // Inside the timed part, so the instance figure includes freeing the previous scene.
    rt.world().setActiveScene(std::move(next));  // the old one is freed here
    instance += usSince(t);
  }
  result("scene_load", total / timed / 1000.0, "ms");
  result("scene_load_parse", parse / timed / 1000.0, "ms");
  result("scene_load_instance", instance / timed / 1000.0, "ms");
}

}  // namespace

// Returns 0 when every check passed, 1 when one failed and 2 for bad arguments.
int main(int argc, char** argv) {
  configureLog(false, true);
  std::string only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quick") {
      gQuick = true;
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(
          stderr,
          "usage: workloads [--quick] [--only behaviours|physics|raycast|navmesh|scene_load]\n");
      return 2;
    }
  }
  const std::pair<const char*, std::function<void()>> all[] = {{"behaviours", behaviours},
                                                               {"physics", physicsWorkload},
                                                               {"raycast", raycastWorkload},
                                                               {"navmesh", navmeshWorkload},
                                                               {"scene_load", sceneLoadWorkload}};
  // Runs in table order. The --only name must match exactly; a name not in the table runs nothing.
  for (const auto& [name, run] : all)
    if (only.empty() || only == name) run();
  return gOk ? 0 : 1;
}
