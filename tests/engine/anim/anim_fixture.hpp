// Shared pieces of the animation tests: clips and controllers from inline
// JSON, a behaviour that records the events it receives, and a component with
// animatable fields.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/anim.hpp"
#include "tests/support/test_world.hpp"

namespace animtest {

using namespace engine;
using namespace engine::anim;

// Parses, failing the test on an error.
std::shared_ptr<AnimClip> clipFrom(std::string_view json);
std::shared_ptr<AnimatorController> controllerFrom(AssetLibrary& assets, std::string_view json);

// Records every event call with the frame and the layer-0 time it came at.
class EventLog : public Behaviour {
 public:
  struct Call {
    std::string method;
    std::string arg;
    uint64_t frame;
  };
  std::vector<Call> calls;
  std::vector<std::string> args() const;  // in order

  void grab();
  void mark(int n);
  void footstep(int foot);
  void say(const std::string& s);
  static void bind(ClassBuilder<EventLog>& b);
};

enum class LampMode { Off, Steady, Blink };

// A component with one field of each animatable kind (and one that is not).
class TestLamp : public Behaviour {
 public:
  Color color = Color::black();
  float intensity = 0;
  bool lit = false;
  int level = 0;
  LampMode mode = LampMode::Off;
  std::string label;
  static void bind(ClassBuilder<TestLamp>& b);
};

// A scene object with an animator running `controllerJson`.
struct Rig {
  explicit Rig(testsupport::TestRuntime& t, std::string_view controllerJson,
               std::string name = "Rig");
  SceneObject& object;
  Animator& anim;
};

// Points a test's asset library at a folder (the project's assets/ by default).
void useAssets(AssetLibrary& assets, std::string root = testsupport::projectRoot() + "/assets");

// Local yaw in degrees, -180..180.
float yawOf(const Transform& t);

}  // namespace animtest
