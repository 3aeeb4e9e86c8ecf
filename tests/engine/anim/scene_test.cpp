// Animators set up from scene files, as the game's scenes do: a controller
// named by its asset path, the update mode by name, an animator that starts
// disabled (the player's body), and a button-style binding to setTrigger.
#include "engine/scene/instantiate.hpp"
#include "engine/scene/scene_reader.hpp"
#include "tests/engine/anim/anim_fixture.hpp"

using namespace animtest;
using testsupport::TestRuntime;

namespace {

// Reads `objects` (a scene file's object list) into the live test scene.
SceneObject* build(TestRuntime& t, const std::string& objects, std::string& error) {
  const std::string text = R"({"format": 1, "name": "anim", "objects": )" + objects + "}";
  scene::LoadErrors errors;
  scene::SceneDesc desc;
  SceneObject* root = nullptr;
  const scene::Project project;
  if (scene::SceneReader(project, t.assets()).readScene(text, "anim.json", desc, errors)) {
    scene::Instantiator inst(desc.roots, t.scene(), nullptr, errors);
    inst.run();
    if (!inst.failed() && !inst.roots().empty()) {
      root = inst.roots().front();
      for (SceneObject* r : inst.roots()) t.scene().activateSubtree(*r);
    }
  }
  error = errors.text();
  return root;
}

const char* const kBody = R"([{"name": "Player", "components": [
    {"type": "Animator", "enabled": false, "fields": {"controller": "anim/rig.animator.json"}},
    {"type": "EventLog"}],
  "children": [{"name": "body", "children": [{"name": "head"},
    {"name": "armL", "children": [{"name": "handL"}]}, {"name": "armR", "children": [{"name": "handR"}]},
    {"name": "legL", "children": [{"name": "footL"}]}, {"name": "legR", "children": [{"name": "footR"}]}]}]},
  {"name": "Panel", "components": [
    {"type": "Animator", "fields": {"controller": "anim/panel.animator.json", "updateMode": "unscaled"}}],
   "children": [{"name": "content", "active": false}]}])";

}  // namespace

TEST(SceneFile, ABodyAnimatorDisabledInTheFileReportsItsStateAndWaits) {
  TestRuntime t;
  useAssets(t.assets());
  std::string error;
  SceneObject* player = build(t, kBody, error);
  ASSERT_TRUE(player) << error;
  auto* body = player->getComponent<Animator>();
  ASSERT_TRUE(body && body->controller());
  EXPECT_FALSE(body->enabled());
  EXPECT_EQ(body->currentStateName(0), "idle");  // what the clown reads
  const Vec3 rest = player->findChild("body")->transform().localPosition();
  t.step(30);
  EXPECT_EQ(player->findChild("body")->transform().localPosition(), rest);  // not playing
  body->setEnabled(true);
  t.step(30);
  EXPECT_NE(player->findChild("body")->transform().localPosition(), rest);
}

TEST(SceneFile, AnUnscaledPanelSlidesInWhileTheGameIsPaused) {
  TestRuntime t;
  useAssets(t.assets());
  std::string error;
  ASSERT_TRUE(build(t, kBody, error)) << error;
  SceneObject* panel = t.scene().findObject("Panel");
  auto* anim = panel->getComponent<Animator>();
  EXPECT_EQ(anim->updateMode, UpdateMode::Unscaled);
  t.clock().setTimeScale(0);
  // What a button bound to {"method": "setTrigger"} would do, by name.
  anim->setBool("visible", true);
  t.step(30);  // 0.5 s: the 0.35 s slide is over
  EXPECT_EQ(anim->currentStateName(), "shown");
  EXPECT_TRUE(panel->findChild("content")->activeSelf());
  EXPECT_NEAR(panel->transform().localPosition().y, 0, 1e-4);
  anim->setBool("visible", false);
  t.step(30);  // slides out (0.25 s), then hidden: its last key turned the content off
  EXPECT_EQ(anim->currentStateName(), "hidden");
  EXPECT_FALSE(panel->findChild("content")->activeSelf());
  EXPECT_NEAR(panel->transform().localPosition().y, -720, 1e-3);
}

TEST(SceneFile, AnUnknownControllerIsRefusedWithTheSceneFile) {
  TestRuntime t;
  useAssets(t.assets());
  std::string error;
  EXPECT_FALSE(build(t, R"([{"name": "Door", "components": [
    {"type": "Animator", "fields": {"controller": "anim/nothere.animator.json"}}]}])",
                     error));
  EXPECT_NE(error.find("anim.json"), std::string::npos) << error;
  EXPECT_NE(error.find("nothere.animator.json"), std::string::npos) << error;
}
