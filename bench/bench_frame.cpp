// The engine's own cost of a frame: 1,000 objects each with a behaviour doing
// trivial update work, 100 routines resuming every frame and 100 scheduled
// calls pending. Reported per frame and as a share of the 16.7 ms budget.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/core.hpp"
#include "engine/runtime/runtime.hpp"

using namespace engine;

namespace {

class Spinner : public Behaviour {
 public:
  float acc = 0;
  void update() override {
    acc += time().deltaTime();
    transform().rotate(Vec3(0, 0.001f * kRadToDeg, 0));
  }
};

class Waiter : public Behaviour {
 public:
  int resumed = 0;
  void later() {}
  Routine loop() {
    for (;;) {
      co_await nextFrame();
      ++resumed;
    }
  }
  static void bind(ClassBuilder<Waiter>& b) { b.method("later", &Waiter::later); }
};
GH_REGISTER_COMPONENT(Waiter);

void BM_Frame(benchmark::State& state) {
  Runtime rt;
  Scene& scene = *rt.world().activeScene();
  for (int i = 0; i < 1000; ++i) {
    SceneObject& o = scene.createObject("o" + std::to_string(i));
    o.transform().setPosition({static_cast<float>(i % 32), 0, static_cast<float>(i / 32)});
    o.addComponent<Spinner>();
  }
  for (int i = 0; i < 100; ++i) {
    auto& w = scene.createObject("w" + std::to_string(i)).addComponent<Waiter>();
    w.startRoutine(w.loop());
    w.invoke("later", 1e9);
  }
  for (int i = 0; i < 10; ++i) rt.frame(1.0 / 60);
  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) rt.frame(1.0 / 60);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  double perFrame = seconds / static_cast<double>(state.iterations());
  state.counters["ns_per_frame"] = perFrame * 1e9;
  state.counters["budget_pct"] = perFrame / (1.0 / 60) * 100.0;
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
