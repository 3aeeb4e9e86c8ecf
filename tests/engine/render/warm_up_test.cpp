// A swapped-in scene is drawn every way it can be before its first frame:
// afterwards no light switched off or on, no renderer first seen, makes the
// driver build a shader variant in a frame. llvmpipe's compiler is LLVM, C++:
// a variant built is thousands of heap allocations in that frame (tens of
// milliseconds), so a program of its own counts them (its operator new).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "engine/render/light.hpp"
#include "tests/engine/render/gl_window.hpp"
#include "tests/support/count_allocations.hpp"

using namespace engine;
using namespace engine::render;
using rendertest::GlWindow;

namespace {

// A frame that builds a variant allocates thousands of times; any other a
// few dozen at most (a light seen again, a glyph baked).
constexpr uint64_t kCompileAllocations = 1000;

struct Change {
  const char* what;
  const char* light;  // switched: off, then on again
  float yaw;          // the camera turned to, degrees
};

TEST(WarmUp, NothingTheSceneCanShowBuildsAShaderVariantInAFrame) {
  GlWindow window;
  OPEN_WINDOW_WITH_SCENE(window, "scenes/render_demo.json");
  // A scene before it, as the menu is before the level: the window's own
  // passes (the upscale) drawn in frames of its own.
  ASSERT_EQ(window.scenes
                ->loadSceneText(R"({"format": 1, "name": "before", "objects": []})", "before.json")
                ->status(),
            scene::LoadStatus::Ready);
  window.step(2);
  std::string error;
  ASSERT_TRUE(window.loadScene("scenes/render_demo.json", error)) << error;
  // What the runtime does after a swap at a frame's end (a load from a file
  // swaps at once, outside a frame).
  window.renderer->sceneSwapped(window.rt);
  Scene& scene = *window.rt.world().activeScene();
  SceneObject* player = scene.findObject("/Player");
  ASSERT_TRUE(player);
  const Vec3 start = player->transform().eulerAngles();

  const Change changes[] = {
      {"the torch off", "/Player/Camera/Flashlight", 0},
      {"the lamp off", "/Room/Lamp/LampLight", 0},
      {"the candle off", "/Room/Candle/CandleLight", 90},
      {"the corridor light off", "/Room/CorridorLight", 180},
      {"turned round, torch off", "/Player/Camera/Flashlight", 270},
  };
  std::vector<std::string> compiled;
  auto frames = [&](const std::string& during, int n) {
    for (int i = 0; i < n; ++i) {
      const uint64_t before = benchsupport::allocations();
      window.rt.frame(1.0 / 60);
      const uint64_t made = benchsupport::allocations() - before;
      window.platform->present();
      if (made >= kCompileAllocations)
        compiled.push_back(during + ": " + std::to_string(made) + " allocations");
    }
  };
  frames("the first frames", 30);
  for (const Change& c : changes) {
    SceneObject* o = scene.findObject(c.light);
    ASSERT_TRUE(o && o->getComponent<Light>()) << c.light;
    Light& light = *o->getComponent<Light>();
    player->transform().setEulerAngles(start + Vec3(0, c.yaw, 0));
    light.setEnabled(false);
    frames(std::string(c.what), 40);  // long enough for the steady lamps to bake
    light.setEnabled(true);
    frames(std::string(c.what) + ", on again", 40);
  }
  EXPECT_TRUE(compiled.empty()) << ::testing::PrintToString(compiled);
}

}  // namespace
