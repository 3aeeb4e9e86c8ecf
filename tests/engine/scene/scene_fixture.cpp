/*
 * Binds the test components to the names that scenes use, registers an enum and an asset kind
 * during static initialisation, and builds a runtime that can load such scenes. The doors count
 * their callbacks in plain fields, with one total shared by all of them, so tests can check the
 * order of awake and set-up.
 */
#include "tests/engine/scene/scene_fixture.hpp"

using namespace engine;

namespace scenetest {

int Door::sAwakes = 0;

void Door::awake() {
  ++awakes;
  ++sAwakes;
}

void Door::onSceneLoaded() {
  ++setups;
  // With three doors in a scene, 3 here shows that all of them awoke before this one's set-up.
  setupSawAwakes = sAwakes;
}

Routine Door::ticking() {
  for (;;) {
    co_await nextFrame();
    ++count;
  }
}

void Lock::bind(ClassBuilder<Lock>& b) {
  b.method("open", &Lock::open).method("openWith", &Lock::openWith).method("openBy", &Lock::openBy);
}
GH_REGISTER_COMPONENT(Lock);

void Door::bind(ClassBuilder<Door>& b) {
  b.field("speed", &Door::speed)
      .field("open", &Door::open)
      .field("count", &Door::count)
      .field("label", &Door::label)
      .field("tint", &Door::tint)
      .field("axis", &Door::axis)
      .field("hinge", &Door::hinge)
      .field("pose", &Door::pose)
      .field("kind", &Door::kind)
      .field("mask", &Door::mask)
      .field("target", &Door::target)
      .field("lock", &Door::lock)
      .field("creak", &Door::creak)
      .field("hinges", &Door::hinges)
      .field("codes", &Door::codes)
      .field("onOpen", &Door::onOpen)
      .method("ticking", &Door::ticking);
}
GH_REGISTER_COMPONENT(Door);

namespace {
// The value is unused; its initialiser runs for the registrations.
const bool kRegistered = [] {
  registerEnum<DoorKind>("DoorKind", {{"Wooden", 0}, {"Metal", 1}, {"Glass", 5}});
  AssetLibrary::registerKind(
      std::string(TestClip::kKind), [](AssetLibrary&, std::string_view path) {
        if (path != "creak" && path != "clank")
          return AssetLoad{nullptr, "no test clip \"" + std::string(path) + "\""};
        return AssetLoad{std::make_shared<TestClip>(), {}};
      });
  return true;
}();
}  // namespace

SceneRuntime::SceneRuntime() {
  t.assets().setRoot(testsupport::projectRoot() + "/tests/fixtures");
  scenes = std::make_shared<scene::SceneManager>(t.rt);
  scenes->setWaitForLoader(true);
  t.rt.addModule(scenes);
  t.rt.services().provide(scenes);
  // The total is static, so doors from an earlier runtime would otherwise still be counted.
  Door::sAwakes = 0;
}

}  // namespace scenetest
