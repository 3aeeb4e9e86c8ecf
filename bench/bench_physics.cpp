// Physics costs, Release build:
//   BM_LevelStep      one fixed step of the game's load: the player (character
//                     capsule walking), the clown (kinematic capsule), 50 props
//                     and a level-sized static mesh; props asleep or all awake.
//   BM_Cubes200       200 dynamic 1 m cubes sharing one box shape dropped on a
//                     floor (gravity 9.8, damping 0.1, friction 1, restitution 0,
//                     margin 0.04, sleeping allowed, 50 Hz): mean step over the
//                     first 5 s; `wrapper_us` is the step minus Bullet's own.
//   BM_Raycast500     10,000 rays per frame through the public ray API among 500
//                     static boxes.
//   BM_RaycastLevel   10,000 rays per frame in the level mesh (sight and look rays).
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "engine/core/core.hpp"
#include "engine/core/mesh_builder.hpp"
#include "engine/physics/physics.hpp"
#include "engine/runtime/runtime.hpp"

using namespace engine;
using namespace engine::physics;

namespace {

// Everything here advances by this one step: the walkers scale their motion by it, and the
// settling frames and timed steps receive it, so changing it alters walking distance and simulated
// time together. Scenes are built from fixed seeds or plain grids outside the timed part. The
// timed loops then either step the world and read its stats after each step, or cast a prepared
// set of rays at a world that stands still.
constexpr float kStep = 0.02f;

// A two-storey building of 48 x 32 m: slabs, outer walls, rooms of 4 x 4 m with
// doorways, a stair, furniture. About 11k triangles in one mesh.
std::shared_ptr<Mesh> levelMesh() {
  // Each storey has 5 shell boxes plus 5 boxes in each of 11 x 8 cells, 445 in all; two storeys
  // and 16 stair steps make 906 boxes, 10,872 triangles at 12 a box.
  MeshBuilder mb;
  const float w = 48, d = 32, storey = 3.2f;
  for (int f = 0; f < 2; ++f) {
    const float y = storey * static_cast<float>(f);
    // Centred half its thickness below y, so the walking surface lies exactly at y.
    mb.box({0, y - 0.15f, 0}, {w, 0.3f, d});
    mb.box({0, y + 1.5f, -d / 2}, {w, 3, 0.3f});
    mb.box({0, y + 1.5f, d / 2}, {w, 3, 0.3f});
    mb.box({-w / 2, y + 1.5f, 0}, {0.3f, 3, d});
    mb.box({w / 2, y + 1.5f, 0}, {0.3f, 3, d});
    for (float x = -w / 2 + 4; x < w / 2; x += 4)
      for (float z = -d / 2; z < d / 2; z += 4) {
        // Covers z to z + 1.5 and the next piece z + 3 to z + 4, leaving a 1.5 m doorway.
        mb.box({x, y + 1.5f, z + 0.75f}, {0.15f, 3, 1.5f});  // wall piece, doorway beside it
        mb.box({x, y + 1.5f, z + 3.5f}, {0.15f, 3, 1.0f});
        mb.box({x - 2, y + 1.5f, z + 4}, {1.5f, 3, 0.15f});
        mb.box({x - 1.2f, y + 0.4f, z + 1.5f}, {0.8f, 0.8f, 0.8f});  // furniture
        mb.box({x - 3, y + 0.5f, z + 2.5f}, {0.6f, 1, 1.2f});
      }
  }
  // Each step is a solid block standing on the ground: its centre rises 0.1 m while its height
  // grows 0.2 m, so the top is at 0.2 * (i + 1), reaching 3.2 m, the storey height, at i = 15.
  for (int i = 0; i < 16; ++i)  // the stair between the floors
    mb.box({-20, 0.1f * static_cast<float>(i) + 0.1f, -10 + 0.3f * static_cast<float>(i)},
           {1.5f, 0.2f * static_cast<float>(i + 1), 0.3f});
  return mb.build();
}

// Chases a point that circles `centre` at the walker's own speed. With speed 3 and radius 6 the
// point turns 0.01 rad a step and the walker is asked to move 0.06 m towards it. The object must
// also carry a RigidBody, which is used unchecked.
class Walk : public Behaviour {
 public:
  float angle = 0, speed = 3;
  Vec3 centre{0};
  float radius = 6;
  void fixedUpdate() override {
    angle += speed / radius * kStep;
    const Vec3 to = centre + Vec3(std::cos(angle), 0, std::sin(angle)) * radius;
    RigidBody* rb = object().getComponent<RigidBody>();
    Vec3 at = transform().position();
    rb->movePosition(at + glm::normalize(to - at) * speed * kStep);
  }
};

// The centre sits at half the height, so the object's position is at the capsule's feet.
SceneObject& capsule(Scene& s, const char* name, const Vec3& at) {
  SceneObject& o = s.createObject(name);
  o.transform().setPosition(at);
  auto& c = o.addComponent<CapsuleCollider>();
  c.setRadius(0.4f);
  c.setHeight(1.8f);
  c.setCenter({0, 0.9f, 0});
  return o;
}

// `scene` and `world` refer into `rt`, so `rt` must stay declared first: members are initialised
// in declaration order.
struct Level {
  Runtime rt;
  Scene& scene = *rt.world().activeScene();
  PhysicsWorld& world = scene.system<PhysicsWorld>();

  explicit Level(bool propsAwake) {
    SceneObject& level = scene.createObject("Level");
    level.addComponent<MeshFilter>().mesh = levelMesh();
    level.addComponent<MeshCollider>();
    SceneObject& player = capsule(scene, "Player", {2, 0.02f, 2});
    auto& prb = player.addComponent<RigidBody>();
    prb.setCharacter(true);
    player.addComponent<Walk>().centre = {2, 0, 8};
    SceneObject& clown = capsule(scene, "Clown", {10, 0.02f, 2});
    clown.addComponent<RigidBody>().setKinematic(true);
    auto& cw = clown.addComponent<Walk>();
    cw.centre = {10, 0, 8};
    cw.radius = 5;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-20, 20);
    for (int i = 0; i < 50; ++i) {
      SceneObject& p = scene.createObject("Prop" + std::to_string(i));
      // Braces evaluate left to right, so x is drawn before z and the seed gives both variants the
      // same layout. The 0.6 narrows z to 12 m either side, inside the outer walls at 16.
      p.transform().setPosition({u(rng), 0.3f, u(rng) * 0.6f});
      if (i % 2) {
        p.addComponent<BoxCollider>().setSize(Vec3(0.4f));
      } else {
        p.addComponent<SphereCollider>().setRadius(0.2f);
      }
      auto& b = p.addComponent<RigidBody>();
      b.setMass(2);
      b.setCanSleep(!propsAwake);
    }
    // 6 simulated seconds, untimed, giving props that may sleep time to come to rest before
    // measuring.
    for (int i = 0; i < 300; ++i) rt.frame(kStep);  // settle; Walk has started
  }
  // Walkers ask for their moves first, so the physics step that follows can act on them. Calling
  // the two directly keeps the rest of a frame out of the timing.
  void step() {
    scene.runFixedUpdate();
    world.fixedStep(kStep);
  }
};

void levelStep(benchmark::State& state, bool awake) {
  Level level(awake);
  double wrapper = 0;
  for (auto _ : state) {
    level.step();
    const auto s = level.world.stats();
    // The stats describe the latest step, so they are summed after each one. Walk's own time
    // counts in the benchmark's result but not here.
    wrapper += s.stepSeconds - s.simulationSeconds;
  }
  state.counters["awake_bodies"] = level.world.stats().awakeBodies;
  state.counters["wrapper_us"] = wrapper / static_cast<double>(state.iterations()) * 1e6;
}
void BM_LevelStep_PropsAsleep(benchmark::State& state) { levelStep(state, false); }
void BM_LevelStep_PropsAwake(benchmark::State& state) { levelStep(state, true); }
BENCHMARK(BM_LevelStep_PropsAsleep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelStep_PropsAwake)->Unit(benchmark::kMicrosecond);

void BM_Cubes200(benchmark::State& state) {
  constexpr int kSteps = 250;  // 5 s: the drop, the settling, the first sleepers
  double total = 0, simulation = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      // A fresh world for each iteration, so every one times the same drop from the start.
      Runtime rt;
      Scene& scene = *rt.world().activeScene();
      PhysicsWorld& world = scene.system<PhysicsWorld>();
      world.setGravity({0, -9.8f, 0});
      world.setCollisionMargin(0.04f);
      SceneObject& ground = scene.createObject("Floor");
      ground.transform().setPosition({0, -0.5f, 0});
      auto& gc = ground.addComponent<BoxCollider>();
      gc.setSize({100, 1, 100});
      gc.setMaterial({1, 0});
      for (int i = 0; i < 200; ++i) {
        SceneObject& o = scene.createObject("Cube");
        // Two layers of 10 x 10 with 0.2 m gaps: cube 137 goes to x 2.4, y 2.7, z -2.4. The lower
        // layer starts with its undersides 1 m above the floor.
        o.transform().setPosition({static_cast<float>(i % 10) * 1.2f - 6,
                                   1.5f + static_cast<float>(i / 100) * 1.2f,
                                   static_cast<float>((i / 10) % 10) * 1.2f - 6});
        o.addComponent<BoxCollider>().setMaterial({1, 0});  // 1 m: one shared shape
        auto& b = o.addComponent<RigidBody>();
        b.setDrag(0.1f);
        b.setAngularDrag(0.1f);
      }
      state.ResumeTiming();
      for (int k = 0; k < kSteps; ++k) {
        world.fixedStep(kStep);
        total += world.stats().stepSeconds;
        simulation += world.stats().simulationSeconds;
      }
      // Paused before the block closes, so tearing down the world is not timed.
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations()) * kSteps;
  state.counters["step_us"] = total / n * 1e6;
  state.counters["bullet_us"] = simulation / n * 1e6;
  state.counters["wrapper_us"] = (total - simulation) / n * 1e6;
}
BENCHMARK(BM_Cubes200)->Unit(benchmark::kMillisecond)->Iterations(5);

struct Rays {
  std::vector<Ray> rays;
  explicit Rays(float spread, float y) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-spread, spread), a(0, 2 * kPi);
    for (int i = 0; i < 10000; ++i) {
      // One angle gives a level heading; the -0.05 tilt lowers a ray about 1.5 m over a 30 m
      // reach.
      const float t = a(rng);
      rays.push_back({{u(rng), y, u(rng)}, {std::cos(t), -0.05f, std::sin(t)}});
    }
  }
};

void castAll(benchmark::State& state, Scene& scene, const Rays& rays, float reach) {
  int hits = 0;
  for (auto _ : state) {
    // Reset each pass, so the share describes one pass over the 10,000 rays, not a running total.
    hits = 0;
    for (const Ray& r : rays.rays)
      if (raycast(scene, r, reach, kAllLayers, QueryTriggers::Ignore)) ++hits;
    benchmark::DoNotOptimize(hits);
  }
  // Rate divided into one gives seconds per ray: 100 passes in 0.2 s are 5 million rays a second,
  // shown as 200n.
  state.counters["ns_per_ray"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 10000,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["hit_share"] = hits / 10000.0;
}

void BM_Raycast500(benchmark::State& state) {
  Runtime rt;
  Scene& scene = *rt.world().activeScene();
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-50, 50), s(0.5f, 3);
  for (int i = 0; i < 500; ++i) {
    SceneObject& o = scene.createObject("Box");
    o.transform().setPosition({u(rng), 1, u(rng)});
    o.transform().setEulerAngles({0, u(rng) * 3, 0});
    o.addComponent<BoxCollider>().setSize({s(rng), 2, s(rng)});
  }
  // Run once before casting, so frame work for the new boxes is not charged to the rays.
  rt.frame(kStep);
  castAll(state, scene, Rays(50, 1), 30);
}
BENCHMARK(BM_Raycast500)->Unit(benchmark::kMillisecond);

void BM_RaycastLevel(benchmark::State& state) {
  // Nothing steps after the settling, so every pass meets the same building, props and walkers.
  Level level(false);
  castAll(state, level.scene, Rays(20, 1.5f), 30);
}
BENCHMARK(BM_RaycastLevel)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
