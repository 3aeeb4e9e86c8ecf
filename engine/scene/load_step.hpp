// Work a module adds to every scene load, after the scene's objects exist and
// before it goes live: the navigation bake, merging static geometry. Each step
// prepares on the main thread, works on the loader thread, and finishes on the
// main thread; the loading screen's progress covers all of it.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {
class Scene;
}

namespace engine::scene {

class SceneLoadStep {
 public:
  struct Job {
    std::function<void()> work;    // loader thread: must not touch scene objects
    std::function<void()> finish;  // main thread, before the scene goes live
  };
  virtual ~SceneLoadStep() = default;
  virtual std::string_view name() const = 0;
  // Share of the load's progress (relative to the other steps).
  virtual float weight() const { return 1; }
  // Main thread; the scene is built but not live. Empty functions are skipped.
  virtual Job prepare(Scene& scene) = 0;
};

// Steps run in registration order. Register from a static initialiser of the
// module that owns the step.
void registerSceneLoadStep(std::shared_ptr<SceneLoadStep> step);
const std::vector<std::shared_ptr<SceneLoadStep>>& sceneLoadSteps();

}  // namespace engine::scene
