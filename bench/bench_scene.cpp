// Scene loading: a scene of 2,000 objects and 6,000 components read from JSON
// text, built into objects and made live — in ms per load and µs per object —
// and the two halves apart (reading; building and activating).
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/core.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_reader.hpp"

using namespace engine;

namespace {

// Generates one JSON scene around three small component types and times it four ways: the whole
// load through SceneManager, the read into a SceneDesc, the build from a SceneDesc already read,
// and a bare JSON parse. All four take the same string from sceneText(), so their figures can be
// compared. The generated text names the component types and their bound fields, so a rename here
// has to be made in makeScene() too.
class BenchMover : public Behaviour {
 public:
  float speed = 1;
  Vec3 axis{0, 1, 0};
  bool loop = true;
  static void bind(ClassBuilder<BenchMover>& b) {
    b.field("speed", &BenchMover::speed)
        .field("axis", &BenchMover::axis)
        .field("loop", &BenchMover::loop);
  }
};
GH_REGISTER_COMPONENT(BenchMover);

class BenchLink : public Behaviour {
 public:
  Ref<SceneObject> target;
  std::string label;
  static void bind(ClassBuilder<BenchLink>& b) {
    b.field("target", &BenchLink::target).field("label", &BenchLink::label);
  }
};
GH_REGISTER_COMPONENT(BenchLink);

class BenchTint : public Component {
 public:
  Color color = Color::white();
  int32_t order = 0;
  static void bind(ClassBuilder<BenchTint>& b) {
    b.field("color", &BenchTint::color).field("order", &BenchTint::order);
  }
};
GH_REGISTER_COMPONENT(BenchTint);

// 20 groups of 100 objects (2,000 with the groups' own... kept at exactly
// 2,000 objects: 20 parents + 1,980 children), each with three components.
std::string makeScene() {
  std::string s = R"({"format":1,"name":"bench","objects":[)";
  int made = 0;
  // The comma goes before each element but the first, which keeps the arrays valid JSON. Group 3,
  // for example, is "g3" at x = 12.
  for (int g = 0; g < 20; ++g) {
    if (g) s += ",";
    s += R"({"name":"g)" + std::to_string(g) + R"(","position":[)" + std::to_string(g * 4) +
         R"(,0,0],)";
    // The group's mover and tint give no fields, while each child below sets some, so the text
    // holds both forms.
    s +=
        R"("components":[{"type":"BenchMover"},{"type":"BenchTint"},{"type":"BenchLink","fields":{"label":"group"}}],)";
    s += R"("children":[)";
    ++made;
    // 99 children and their group make 100 objects, and 20 groups make the 2,000 that
    // us_per_object divides by; change these counts together.
    for (int c = 0; c < 99; ++c) {
      if (c) s += ",";
      s += R"({"name":"o)" + std::to_string(c) + R"(","position":[0,0,)" + std::to_string(c) +
           "]," + R"("components":[{"type":"BenchMover","fields":{"speed":2.5,"axis":[1,0,0]}},)" +
           R"({"type":"BenchTint","fields":{"color":"#804020","order":)" + std::to_string(c) +
           "}}," + R"({"type":"BenchLink","fields":{"target":"..","label":"child"}}]})";
      ++made;
    }
    s += "]}";
  }
  s += "]}";
  return s;
}

// Built on the first call and kept until the program ends; later calls return the same string.
const std::string& sceneText() {
  static const std::string text = makeScene();
  return text;
}

void BM_SceneLoad(benchmark::State& state) {
  Runtime rt;
  scene::SceneManager scenes(rt);
  for (auto _ : state) {
    auto load = scenes.loadSceneText(sceneText(), "bench.json");
    if (load->status() != scene::LoadStatus::Ready) state.SkipWithError(load->error().c_str());
    benchmark::DoNotOptimize(rt.world().activeScene());
  }
  state.counters["objects"] = static_cast<double>(rt.world().activeScene()->objectCount());
  // An inverted rate is time divided by count, in seconds: loads of 10 ms give 0.010 / 2000 =
  // 0.000005 s, or 5 µs per object.
  state.counters["us_per_object"] = benchmark::Counter(
      2000.0 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

void BM_SceneRead(benchmark::State& state) {
  const scene::Project project;
  AssetLibrary assets;
  const scene::SceneReader reader(project, assets);
  for (auto _ : state) {
    // Fresh in each iteration, so no read adds to the results of the one before.
    scene::SceneDesc desc;
    scene::LoadErrors errors;
    reader.readScene(sceneText(), "bench.json", desc, errors);
    benchmark::DoNotOptimize(desc);
  }
}
BENCHMARK(BM_SceneRead)->Unit(benchmark::kMillisecond);

void BM_SceneBuild(benchmark::State& state) {
  scene::SceneDesc desc;
  scene::LoadErrors errors;
  Runtime rt;
  const scene::Project project;
  // Read once ahead of the loop, which keeps parsing out of the timing.
  scene::SceneReader(project, rt.services().require<AssetLibrary>())
      .readScene(sceneText(), "bench.json", desc, errors);
  for (auto _ : state) {
    auto s = std::make_unique<Scene>(rt.ctx(), "bench", -1);
    scene::Instantiator build(desc.roots, *s, nullptr, errors);
    build.run();
    // Comes after run(), because the instantiator works on *s and the move leaves s null.
    rt.world().setActiveScene(std::move(s));
  }
}
BENCHMARK(BM_SceneBuild)->Unit(benchmark::kMillisecond);

// The floor under BM_SceneRead: nlohmann's own parse of the same text.
void BM_JsonParseFloor(benchmark::State& state) {
  for (auto _ : state) {
    // ordered_json keeps object keys in the order of the text.
    auto j = nlohmann::ordered_json::parse(sceneText());
    benchmark::DoNotOptimize(j);
  }
  state.counters["bytes"] = static_cast<double>(sceneText().size());
}
BENCHMARK(BM_JsonParseFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
