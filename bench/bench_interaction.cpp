// The player's look-ahead and prompts (frame-tick step 3 of the player
// controller) in the game scene: the ray from the eye, the interactable it
// meets and the prompt table's row. Timed through the controller's whole
// frame tick (clown nearness, the hint, the look-ahead, the walking step),
// which bounds the look-ahead from above, standing:
//  - looking along the corridor (the ray meets nothing within reach),
//  - at the crowbar on the floor (an item: the interact button offered),
//  - at the locked door holding a rock (the held-item table down to its 12th row),
//  - at the locked door empty-handed (its 3rd row: the button and the hint),
//  - holding the crowbar, looking along the corridor.
// Release build, this machine, shared: 1.5 to 1.8 us each (the goal: under 5).
//
//   cmake --preset release && cmake --build --preset release --target bench_interaction
//   build/release/bench/bench_interaction
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "bench/bench_support.hpp"
#include "engine/app/engine_setup.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/level/gameplay.hpp"
#include "game/player/look.hpp"
#include "game/player/player_controller.hpp"

using namespace engine;

namespace {

struct Level {
  Runtime rt;
  game::c* player = nullptr;
  std::string error;

  Level() {
    configureLog(false, true);
    rt.services().require<AssetLibrary>().setRoot(benchsupport::findAssets());
    const auto dir =
        std::filesystem::temp_directory_path() / ("grinhouse-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Options opts;
    opts.headless = true;
    opts.dataDir = dir.string();
    opts.objective = 0;
    if (!installEngine(rt, opts, nullptr)) {
      error = "the engine did not start";
      return;
    }
    game::gameplay::withoutClown = true;
    auto load = rt.services().require<scene::SceneManager>().loadScene(1);
    if (load->status() != scene::LoadStatus::Ready) {
      error = load->error();
      return;
    }
    rt.frame(1.0 / 60);
    if (auto* level = rt.world().find<game::gameplay>()) level->startGame();
    rt.frame(1.0 / 60);
    player = rt.world().find<game::c>();
    if (!player) error = "no player";
  }
  // Stands at `at` facing `yaw`, eyes `pitch` down, and lets a frame settle it.
  void stand(const Vec3& at, float yaw, float pitch) {
    player->object().transform().setPositionAndRotation(at, quatFromEuler({0, yaw, 0}));
    if (auto* l = rt.world().find<game::look>()) l->setPitch(pitch);
    rt.frame(1.0 / 60);
  }
};

void run(benchmark::State& state, Level& l) {
  if (!l.error.empty()) return state.SkipWithError(l.error.c_str());
  for (auto _ : state) {
    l.player->update();
    benchmark::ClobberMemory();
  }
  state.counters["interact_shown"] = l.player->interactButton->activeSelf() ? 1 : 0;
  state.counters["carrying"] = l.player->carrying ? 1 : 0;
}

void BM_LookAheadAtNothing(benchmark::State& state) {
  Level l;
  if (l.player) l.stand({-14, 0, 1.3f}, 90, -10);  // along the ward corridor, eyes up
  run(state, l);
}
BENCHMARK(BM_LookAheadAtNothing)->Unit(benchmark::kMicrosecond);

void BM_LookAheadAtAnItem(benchmark::State& state) {
  Level l;
  if (l.player) l.stand({-10.6f, 0, 6.5f}, 0, 62);  // the crowbar on the floor ahead
  run(state, l);
}
BENCHMARK(BM_LookAheadAtAnItem)->Unit(benchmark::kMicrosecond);

void BM_LookAheadAtALockedDoorWithAnItem(benchmark::State& state) {
  Level l;
  if (l.player) {
    // Holding something the door does not take: the held-item table to row 12.
    SceneObject* rock = l.rt.world().activeScene()->findObject("crowbar");
    if (rock) rock->setName("rock");
    l.stand({-10.6f, 0, 6.5f}, 0, 62);
    l.player->Interact();
    for (int i = 0; i < 60 && !l.player->carrying; ++i) l.rt.frame(1.0 / 60);
    l.stand({-9.0f, 0, 1.3f}, 90, 5);  // the ward side of the locked door
  }
  run(state, l);
}
BENCHMARK(BM_LookAheadAtALockedDoorWithAnItem)->Unit(benchmark::kMicrosecond);

void BM_LookAheadAtALockedDoorEmptyHanded(benchmark::State& state) {
  Level l;
  if (l.player) l.stand({-9.0f, 0, 1.3f}, 90, 5);
  run(state, l);
}
BENCHMARK(BM_LookAheadAtALockedDoorEmptyHanded)->Unit(benchmark::kMicrosecond);

void BM_CarryingLookingAtNothing(benchmark::State& state) {
  Level l;
  if (l.player) {
    l.stand({-10.6f, 0, 6.5f}, 0, 62);
    l.player->Interact();
    for (int i = 0; i < 60 && !l.player->carrying; ++i) l.rt.frame(1.0 / 60);
    l.stand({-14, 0, 1.3f}, 90, -10);
  }
  run(state, l);
}
BENCHMARK(BM_CarryingLookingAtNothing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
