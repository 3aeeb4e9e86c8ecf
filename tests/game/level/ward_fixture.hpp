// The Ward as the generator writes it (assets/scenes/ward_preview.json and
// tools/wardgen/ward_anchors.json), loaded once per test program through the
// scene manager, headless.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/asset.hpp"
#include "engine/core/scene.hpp"
#include "engine/nav/nav.hpp"
#include "engine/render/null_renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "tests/support/test_world.hpp"

namespace wardtest {

using namespace engine;
using nlohmann::json;

// One load of the level for the whole suite: it is big, and nothing here changes it.
struct Ward {
  Ward() {
    t.assets().setRoot(testsupport::projectRoot() + "/assets");
    t.rt.addModule(render::NullRenderer::install(t.rt));
    scenes = std::make_shared<scene::SceneManager>(t.rt);
    scenes->setWaitForLoader(true);
    t.rt.addModule(scenes);
    t.rt.services().provide(scenes);
    if (!scenes->loadBuildList()) error = "the build list does not load";
    auto load = scenes->loadSceneFile("scenes/ward_preview.json");
    if (load->status() != scene::LoadStatus::Ready) error = load->error();
    std::ifstream in(testsupport::projectRoot() + "/tools/wardgen/ward_anchors.json");
    anchors = json::parse(in, nullptr, false);
    if (anchors.is_discarded()) error += " the anchors do not parse";
  }
  Scene& scene() { return *t.rt.world().activeScene(); }
  nav::NavWorld* nav() { return scene().findSystem<nav::NavWorld>(); }

  testsupport::TestRuntime t;
  std::shared_ptr<scene::SceneManager> scenes;
  json anchors;
  std::string error;
};

inline Ward& ward() {
  static Ward* w = new Ward();  // lives to the end of the test program
  return *w;
}

class WardLevel : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ward().error, "") << "the Ward does not load"; }
  Scene& scene() { return ward().scene(); }
  const json& anchors() { return ward().anchors; }
};

inline Vec3 vec(const json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

}  // namespace wardtest
