// Components and helpers shared by the scene reader tests.
#pragma once

#include <string>

#include "engine/core/core.hpp"
#include "engine/scene/project.hpp"
#include "engine/scene/scene_manager.hpp"
#include "tests/support/test_world.hpp"

namespace scenetest {

enum class DoorKind { Wooden = 0, Metal = 1, Glass = 5 };

// A clip-like asset kind with a loader that knows two names.
class TestClip : public engine::Asset {
 public:
  static constexpr std::string_view kKind = "testclip";
  std::string_view assetKind() const override { return kKind; }
};

class Lock : public engine::Behaviour {
 public:
  int opened = 0, code = 0;
  std::string who;
  void open() { ++opened; }
  void openWith(int c) { code = c; }
  void openBy(const std::string& w) { who = w; }
  static void bind(engine::ClassBuilder<Lock>& b);
};

class Door : public engine::Behaviour {
 public:
  float speed = 1;
  bool open = false;
  int32_t count = 0;
  std::string label;
  engine::Color tint = engine::Color::white();
  engine::Vec3 axis{0, 1, 0};
  engine::Quat hinge{1, 0, 0, 0};
  engine::Placement pose;
  DoorKind kind = DoorKind::Wooden;
  engine::LayerMask mask;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<Lock> lock;
  engine::AssetRef<TestClip> creak;
  std::vector<engine::Ref<engine::SceneObject>> hinges;
  std::vector<int32_t> codes;
  engine::MethodBinding onOpen;
  int awakes = 0, setups = 0, starts = 0, updates = 0;
  int setupSawAwakes = -1;  // how many doors had awoken when this one's set-up ran

  void awake() override;
  void onSceneLoaded() override;
  void start() override { ++starts; }
  void update() override { ++updates; }
  engine::Routine ticking();
  static int sAwakes;
  static void bind(engine::ClassBuilder<Door>& b);
};

// A runtime with a scene manager whose asset root is the test fixtures.
struct SceneRuntime {
  SceneRuntime();
  testsupport::TestRuntime t;
  std::shared_ptr<engine::scene::SceneManager> scenes;
  engine::Scene& active() { return *t.rt.world().activeScene(); }
};

}  // namespace scenetest
