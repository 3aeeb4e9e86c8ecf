// Animators at the scale of the game: 100 animators, each on a 10-part rig
// (a body and nine limbs below it) with a rotation curve per part and a
// position curve on the body, 5 cubic keys each. Reported per frame (µs) of
// the whole headless frame, which adds little besides the animators here.
//
//   walk        every rig loops one state
//   crossfade   every rig is always fading between walk and run (a speed
//               parameter flips every 0.3 s, the fade takes 0.25 s), and a
//               second layer at weight 0.5 overrides the arms
//   events      as walk, with two footstep events per cycle calling a method
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include <fmt/format.h>

#include "engine/anim/anim.hpp"
#include "engine/core/core.hpp"
#include "engine/runtime/runtime.hpp"

using namespace engine;
using namespace engine::anim;

namespace {

constexpr int kRigs = 100;
const char* const kParts[] = {"body",      "body/head",      "body/armL", "body/armL/hand",
                              "body/armR", "body/armR/hand", "body/legL", "body/legL/foot",
                              "body/legR", "body/legR/foot"};

class Steps : public Behaviour {
 public:
  int count = 0;
  void footstep(int) { ++count; }
  static void bind(ClassBuilder<Steps>& b) { b.method("footstep", &Steps::footstep); }
};
GH_REGISTER_COMPONENT(Steps);

// A looping cycle of `length` s swinging every part by `swing` degrees.
std::string cycle(double length, double swing, bool events, const char* only = nullptr) {
  std::string curves;
  auto add = [&](const std::string& c) { curves += (curves.empty() ? "" : ",") + c; };
  int i = 0;
  for (const char* part : kParts) {
    if (only && std::string(part).find(only) == std::string::npos) continue;
    const double s = (i++ % 2 ? 1 : -1) * swing;
    std::string keys;
    for (int k = 0; k <= 4; ++k)
      keys += fmt::format(R"({}{{"time": {}, "value": [{}, {}, 0]}})", k ? "," : "", length * k / 4,
                          k % 2 ? s : -s, k % 2 ? s * 0.2 : 0.0);
    add(fmt::format(R"({{"path": "{}", "property": "rotation", "interp": "cubic", "keys": [{}]}})",
                    part, keys));
  }
  if (!only)
    add(fmt::format(R"({{"path": "body", "property": "position", "interp": "cubic", "keys": [
      {{"time": 0, "value": [0, 0.9, 0]}}, {{"time": {}, "value": [0, 0.94, 0]}},
      {{"time": {}, "value": [0, 0.9, 0]}}, {{"time": {}, "value": [0, 0.94, 0]}},
      {{"time": {}, "value": [0, 0.9, 0]}}]}})",
                    length / 4, length / 2, 3 * length / 4, length));
  const char* ev = events ? R"(, "events": [{"at": 0.25, "method": "footstep", "arg": 0},
                                            {"at": 0.75, "method": "footstep", "arg": 1}])"
                          : "";
  return fmt::format(R"({{"length": {}, "wrap": "loop", "curves": [{}]{}}})", length, curves, ev);
}

std::shared_ptr<AnimatorController> makeController(bool events) {
  std::string json = R"({"parameters": [{"name": "speed", "type": "float"}], "layers": [
    {"name": "body", "states": [
      {"name": "walk", "clip": )" +
                     cycle(1.0, 25, events) +
                     R"(, "transitions": [{"to": "run", "duration": 0.25,
         "conditions": [{"parameter": "speed", "mode": "greater", "value": 2.5}]}]},
      {"name": "run", "clip": )" +
                     cycle(0.6, 45, events) +
                     R"(, "transitions": [{"to": "walk", "duration": 0.25,
         "conditions": [{"parameter": "speed", "mode": "less", "value": 2.5}]}]}]},
    {"name": "arms", "weight": 0.5, "states": [{"name": "carry", "clip": )" +
                     cycle(0.8, 10, false, "arm") + "}]}]}";
  AssetLibrary assets;
  ControllerRead r = parseController(assets, json, "bench.animator.json");
  if (!r.controller) {
    fmt::print(stderr, "{}\n", r.error);
    std::abort();
  }
  return r.controller;
}

struct Rigs {
  explicit Rigs(bool events, bool twoLayers) {
    auto controller = makeController(events);
    Scene& scene = *rt.world().activeScene();
    for (int r = 0; r < kRigs; ++r) {
      SceneObject& root = scene.createObject(fmt::format("rig{}", r));
      root.transform().setPosition({static_cast<float>(r % 10), 0, static_cast<float>(r / 10)});
      for (const char* part : kParts) {
        std::string path(part);
        size_t slash = path.rfind('/');
        SceneObject* parent =
            slash == std::string::npos ? &root : root.findChild(path.substr(0, slash));
        scene.createObject(path.substr(slash + 1), parent);
      }
      if (events) root.addComponent<Steps>();
      auto& a = root.addComponent<Animator>();
      a.setController(controller);
      if (!twoLayers) a.setLayerWeight(1, 0);
      animators.push_back(&a);
    }
    for (int i = 0; i < 10; ++i) rt.frame(1.0 / 60);
  }
  Runtime rt;
  std::vector<Animator*> animators;
};

void report(benchmark::State& state, double seconds) {
  const double perFrame = seconds / static_cast<double>(state.iterations());
  state.counters["us_per_frame"] = perFrame * 1e6;
  state.counters["us_per_animator"] = perFrame * 1e6 / kRigs;
  state.counters["budget_pct"] = perFrame / (1.0 / 60) * 100.0;
}

void BM_AnimatorsWalk(benchmark::State& state) {
  Rigs rigs(false, false);
  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) rigs.rt.frame(1.0 / 60);
  report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
}
BENCHMARK(BM_AnimatorsWalk)->Unit(benchmark::kMicrosecond);

void BM_AnimatorsCrossFadeTwoLayers(benchmark::State& state) {
  Rigs rigs(false, true);
  int frame = 0;
  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // Flip every 18 frames (0.3 s): with 0.25 s fades, most frames blend two states.
    if (frame++ % 18 == 0)
      for (Animator* a : rigs.animators) a->setFloat("speed", (frame / 18) % 2 ? 4.0f : 1.0f);
    rigs.rt.frame(1.0 / 60);
  }
  report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
}
BENCHMARK(BM_AnimatorsCrossFadeTwoLayers)->Unit(benchmark::kMicrosecond);

void BM_AnimatorsWalkWithEvents(benchmark::State& state) {
  Rigs rigs(true, false);
  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) rigs.rt.frame(1.0 / 60);
  report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
}
BENCHMARK(BM_AnimatorsWalkWithEvents)->Unit(benchmark::kMicrosecond);

// The same 100 rigs without animators: what the frame costs by itself.
void BM_EmptyFrameWithRigs(benchmark::State& state) {
  Runtime rt;
  Scene& scene = *rt.world().activeScene();
  for (int r = 0; r < kRigs; ++r) {
    SceneObject& root = scene.createObject(fmt::format("rig{}", r));
    for (int p = 0; p < 10; ++p) scene.createObject(fmt::format("part{}", p), &root);
  }
  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) rt.frame(1.0 / 60);
  report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
}
BENCHMARK(BM_EmptyFrameWithRigs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
