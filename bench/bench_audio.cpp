// The audio module's cost per frame: 64 playing 3D sources (looping, moving,
// the listener turning) advanced, placed, ranked for the voice budget and
// handed to the output — with the silent backend and with OpenAL Soft's null
// driver (real mixer calls; skipped where it cannot open). Also the cost of
// rendering a sound description, which scene loads pay on a cache miss.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/sound_loader.hpp"
#include "engine/core/core.hpp"
#include "engine/runtime/runtime.hpp"

using namespace engine;
using namespace engine::audio;

namespace {

// Every instance runs at the same default speed, so the radius and the starting phase are what set
// objects apart. The phase grows without wrapping, which cos and sin accept.
class Orbit : public Behaviour {
 public:
  float radius = 5, speed = 0.5f, phase = 0;
  void update() override {
    phase += speed * time().deltaTime();
    transform().setPosition({radius * std::cos(phase), 1, radius * std::sin(phase)});
  }
};

void runSources(benchmark::State& state, bool openal, int voices) {
  // The final 0 leaves a driver already chosen in the environment in place. This has to come
  // before the device is installed, since OpenAL Soft reads the variable when it starts up.
  if (openal) setenv("ALSOFT_DRIVERS", "null", 0);
  Runtime rt;
  AudioDevice& device = AudioDevice::install(rt, {.silent = !openal, .voices = voices});
  // Without this check a fallback to another backend would be timed and reported under the OpenAL
  // name.
  if (openal && device.backend() != AudioBackend::OpenAL) {
    state.SkipWithError(
        ("OpenAL Soft's null driver is not available: " + device.silentReason()).c_str());
    return;
  }
  Scene& scene = *rt.world().activeScene();
  SceneObject& ears = scene.createObject("ears");
  ears.addComponent<Orbit>().radius = 1;
  ears.addComponent<AudioListener>();
  // One clip serves all 64 sources; they loop it, so the 2 s length does not limit how long the
  // timed loop may run.
  auto clip = AudioClip::silence(2.0);
  for (int i = 0; i < 64; ++i) {
    SceneObject& o = scene.createObject("s" + std::to_string(i));
    auto& orbit = o.addComponent<Orbit>();
    // Radii run from 2 to 17 (source 17 gets 3). With the listener circling at radius 1 and the
    // same height, distances stay between 1 and 18, short of maxDistance.
    orbit.radius = 2.0f + static_cast<float>(i % 16);
    orbit.phase = static_cast<float>(i);
    auto& s = o.addComponent<AudioSource>();
    s.setClip(clip);
    s.loop = true;
    s.spatialBlend = 1;
    s.minDistance = 1;
    s.maxDistance = 30;
    // Four priorities, 64, 96, 128 and 160, with 16 sources on each, so the ranking has both ties
    // and differences to sort.
    s.priority = 64 + (i % 4) * 32;
    s.play();
  }
  // Ten untimed frames keep first-frame work out of the measurement.
  for (int i = 0; i < 10; ++i) rt.frame(1.0 / 60);
  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) rt.frame(1.0 / 60);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  // For example, 0.5 s over 10,000 iterations gives 50 µs.
  state.counters["us_per_frame"] = seconds / static_cast<double>(state.iterations()) * 1e6;
  state.counters["mixed"] = device.stats().mixed;
  state.counters["virtual"] = device.stats().virtualised;
}

// 32 voices cover half of the 64 sources; 64 give each source one.
void BM_Sources64_Silent_32Voices(benchmark::State& s) { runSources(s, false, 32); }
void BM_Sources64_Silent_64Voices(benchmark::State& s) { runSources(s, false, 64); }
void BM_Sources64_OpenAlNull_32Voices(benchmark::State& s) { runSources(s, true, 32); }
void BM_Sources64_OpenAlNull_64Voices(benchmark::State& s) { runSources(s, true, 64); }
BENCHMARK(BM_Sources64_Silent_32Voices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sources64_Silent_64Voices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sources64_OpenAlNull_32Voices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sources64_OpenAlNull_64Voices)->Unit(benchmark::kMicrosecond);

// Rendering one description (no disk cache): what a first load pays.
void renderSound(benchmark::State& state, const char* name) {
  // Without the variable the path is relative to the working directory, which must then hold
  // assets/sounds.
  const char* root = std::getenv("GRINHOUSE_ROOT");
  const std::string path = std::string(root ? root : ".") + "/assets/sounds/" + name + ".toml";
  setSoundCacheDir("");
  for (auto _ : state) {
    std::string error;
    auto clip = loadSoundFile(path, error);
    if (!clip) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(clip);
    // Length times takes: a 0.5 s sound with 4 takes counts as 2 s.
    state.counters["audio_seconds"] = clip->length() * static_cast<double>(clip->takeCount());
  }
}
void BM_Render_FootstepWalk(benchmark::State& s) { renderSound(s, "footstep_concrete_walk"); }
void BM_Render_ClownLaugh(benchmark::State& s) { renderSound(s, "clown_laugh"); }
void BM_Render_MenuMusic(benchmark::State& s) { renderSound(s, "menu_music"); }
BENCHMARK(BM_Render_FootstepWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render_ClownLaugh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render_MenuMusic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
