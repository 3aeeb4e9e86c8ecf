// The game's engine in a test: the same installEngine() the program uses,
// headless, with the platform services swapped for doubles the test reads
// and drives (an in-memory store, recorded design events, settable network,
// scripted ads). Frames step at the fixed 1/60 s delta.
#pragma once

#include <memory>
#include <string>

#include "engine/core/core.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/scene_manager.hpp"
#include "tests/support/test_world.hpp"

namespace engine {
class Platform;
}
namespace engine::store {
class MemorySettingsStore;
}
namespace engine::services {
class RecordingAnalytics;
class FixedReachability;
class ScriptedAdService;
class RecordingUrlOpener;
}  // namespace engine::services
namespace engine::ui {
class Input;
}

namespace gametest {

class GameWorld {
 public:
  static constexpr double kDelta = 1.0 / 60;

  // `assets`: the asset folder (the project's assets/ by default). With a
  // `window` the engine draws into it (pictures); else headless.
  explicit GameWorld(const std::string& assets = {},
                     std::shared_ptr<engine::Platform> window = nullptr);
  ~GameWorld();

  engine::Runtime rt;
  std::shared_ptr<engine::store::MemorySettingsStore> store;
  std::shared_ptr<engine::services::RecordingAnalytics> analytics;
  std::shared_ptr<engine::services::FixedReachability> network;
  std::shared_ptr<engine::services::ScriptedAdService> ads;
  std::shared_ptr<engine::services::RecordingUrlOpener> links;

  engine::scene::SceneManager& scenes();
  engine::ui::Input& input();
  engine::Scene& scene() { return *rt.world().activeScene(); }

  // Makes build index 1 the small test level (tests/fixtures/game/slice.json).
  void useSlice();
  // Loads now (by build index or by a file under the asset folder); fails the test on refusal.
  bool load(int buildIndex);
  bool loadFile(const std::string& file);
  void step(int frames = 1);
  void stepSeconds(double seconds);
  // Until `done` or `maxFrames` frames.
  template <class F>
  int stepUntil(F done, int maxFrames) {
    int n = 0;
    while (!done() && n < maxFrames) {
      step();
      ++n;
    }
    return n;
  }

  engine::SceneObject* object(const std::string& path);
  template <class T>
  T* find() {
    return rt.world().find<T>();
  }
  // Presses the Button on the object at `path` (as a tap that lands).
  void press(const std::string& path);
  // Fingers in screen pixels (y up), applied at the next frame's input step.
  void fingerDown(int id, engine::Vec2 at);
  void fingerMove(int id, engine::Vec2 at);
  void fingerUp(int id, engine::Vec2 at);
  // Holds the on-screen joystick so that it reads `v` (length at most 1) and
  // steps a frame; release lifts the finger and steps a frame.
  void holdStick(engine::Vec2 v);
  void releaseStick();
  // The centre of a UI object's rect on the screen, as last laid out.
  engine::Vec2 screenCentre(const std::string& path);
  int32_t stored(const std::string& key);
  void storeValue(const std::string& key, int32_t value);
  bool sentEvent(const std::string& name) const;
  // A player of an earlier run: the record set up, the first-run gift given
  // and the first launch's ad question answered.
  void returningPlayer();
  // Loads the menu and steps its first frame; fails the test on refusal.
  bool visitMenu();

 private:
  bool mStickHeld = false;
};

}  // namespace gametest
