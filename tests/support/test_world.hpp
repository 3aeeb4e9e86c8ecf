// A runtime for tests: a live empty scene, frames stepped at a fixed delta.
#pragma once

#include <string>

#include "engine/core/asset.hpp"
#include "engine/core/core.hpp"
#include "engine/runtime/runtime.hpp"

namespace testsupport {

class TestRuntime {
 public:
  static constexpr double kDelta = 1.0 / 60;

  TestRuntime();
  engine::Runtime rt;

  engine::Scene& scene() { return *rt.world().activeScene(); }
  engine::Context& ctx() { return rt.ctx(); }
  engine::Clock& clock() { return rt.clock(); }
  engine::AssetLibrary& assets() { return rt.services().require<engine::AssetLibrary>(); }
  engine::SceneObject& create(std::string name, engine::SceneObject* parent = nullptr) {
    return scene().createObject(std::move(name), parent);
  }
  void step(int frames = 1, double dt = kDelta);
  // Frames of kDelta until `seconds` of real time have passed.
  void stepSeconds(double seconds);
};

// A temporary folder removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return mPath; }

 private:
  std::string mPath;
};

// The project's root (assets, fixtures).
std::string projectRoot();

}  // namespace testsupport
