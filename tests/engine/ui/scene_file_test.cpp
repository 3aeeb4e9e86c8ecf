// A HUD written as a scene file, read by the real scene reader: every UI
// field a screen sets arrives, sprites resolve by name, and a button press
// reaches its method.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scene/instantiate.hpp"
#include "engine/scene/scene_reader.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;
using namespace engine::ui;

namespace {

// The raw string ends at the first `)"`, so the scene text must never contain that pair of
// characters. Level is a root object because both onClick entries look for it at "/Level". Pause
// is bound to two methods so that the order of the calls can be checked as well as their
// arguments.
constexpr std::string_view kHud = R"({
  "format": 1, "name": "hud",
  "objects": [
    { "name": "Level", "components": [{ "type": "Target" }] },
    { "name": "Canvas",
      "components": [{ "type": "Canvas", "fields": { "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1 } }],
      "children": [
        { "name": "Joystick", "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                                   "anchoredPosition": [60, 60], "sizeDelta": [400, 400] } },
            { "type": "Joystick", "fields": { "mode": "Floating", "deadZone": 0.05, "baseSize": 300 } } ] },
        { "name": "Objective", "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                                   "anchoredPosition": [40, -40], "sizeDelta": [600, 80] } },
            { "type": "Text", "fields": { "text": "Objective # 1", "fontSize": 44, "alignment": "MiddleLeft",
                                          "color": "#ffeb04" } } ] },
        { "name": "Pause", "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                                   "anchoredPosition": [-40, -40], "sizeDelta": [150, 150] } },
            { "type": "Image", "fields": { "sprite": "ui/pause", "color": [1, 1, 1, 0.8] } },
            { "type": "Button", "fields": { "interactable": true, "onClick": [
                { "target": "/Level", "method": "withString", "arg": "pause" },
                { "target": "/Level", "method": "withInt", "arg": 2 } ] } } ] },
        { "name": "Stamina", "components": [
            { "type": "RectTransform", "fields": { "sizeDelta": [300, 30] } },
            { "type": "Image", "fields": { "type": "Filled", "fillMethod": "Horizontal", "fillAmount": 0.4 } } ] }
      ] }
  ]
})";

// Goes the whole way from text to touch: the reader turns the text into a SceneDesc, the
// Instantiator builds objects from it, and the world runs them. Each stage is asserted, since the
// next one has nothing to work on if it fails.
TEST(UiSceneFile, HudReadsAsWrittenAndItsButtonCallsTheLevel) {
  uitest::UiFixture f;
  const scene::Project project;
  const scene::SceneReader reader(project, f.t.assets());
  scene::SceneDesc desc;
  scene::LoadErrors errors;
  ASSERT_TRUE(reader.readScene(kHud, "hud.json", desc, errors)) << errors.text();
  auto next = std::make_unique<Scene>(f.t.ctx(), "hud", 1);
  scene::Instantiator build(desc.roots, *next, nullptr, errors);
  ASSERT_TRUE(build.run());
  ASSERT_FALSE(build.failed()) << errors.text();
  // The scene is built while still outside the world and handed over only once the build has no
  // errors. The move leaves `next` empty, which is why the scene is fetched again through
  // activeScene().
  f.t.rt.world().setActiveScene(std::move(next));
  f.frame();

  Scene& s = *f.t.rt.world().activeScene();
  auto* stick = s.findObject("/Canvas/Joystick")->getComponent<Joystick>();
  EXPECT_EQ(stick->mode, Joystick::Mode::Floating);
  EXPECT_FLOAT_EQ(stick->baseSize, 300);
  auto* text = s.findObject("/Canvas/Objective")->getComponent<Text>();
  EXPECT_EQ(text->text, "Objective # 1");
  EXPECT_EQ(text->alignment, Text::Alignment::MiddleLeft);
  // The file gives six hex digits and no alpha; the colour reads as opaque, hence the ff at the
  // end.
  EXPECT_EQ(text->color.toHex(), "#ffeb04ff");
  auto* pause = s.findObject("/Canvas/Pause");
  // An ASSERT, because the next line dereferences the sprite.
  ASSERT_NE(pause->getComponent<Image>()->sprite, nullptr) << "ui/pause resolves to the icon";
  EXPECT_EQ(pause->getComponent<Image>()->sprite->size(), Vec2(128, 128));
  // The anchor and pivot are both the top-right corner: (1920, 1080) moved by (-40, -40) gives the
  // upper corner (1880, 1040), and taking off the 150 by 150 size gives (1730, 890).
  EXPECT_EQ(pause->getComponent<RectTransform>()->screenRect(), (Rect{{1730, 890}, {1880, 1040}}));
  EXPECT_FLOAT_EQ(s.findObject("/Canvas/Stamina")->getComponent<Image>()->fillAmount, 0.4f);

  // The point lies inside the Pause rect worked out above. Press and lift are both queued before
  // one frame, so that single frame has to handle the two in order.
  f.down(1, 1800, 960);
  f.up(1, 1800, 960);
  f.frame();
  EXPECT_THAT(s.findObject("/Level")->getComponent<uitest::Target>()->calls,
              testing::ElementsAre("string pause", "int 2"));
}

TEST(UiSceneFile, ButtonBoundToAMethodNoComponentHasIsRefused) {
  std::string bad(kHud);
  // The 9 is the length of "withInt" with its two quotes. The withString binding stays valid, so
  // the refusal can only come from the name put in here.
  bad.replace(bad.find("\"withInt\""), 9, "\"Pausebutton\"");
  testsupport::TestRuntime t;
  const scene::Project project;
  const scene::SceneReader reader(project, t.assets());
  scene::SceneDesc desc;
  scene::LoadErrors errors;
  // Reading still succeeds: the reader does not look methods up, so the unknown name comes out
  // only when the objects are built.
  ASSERT_TRUE(reader.readScene(bad, "hud.json", desc, errors)) << errors.text();
  auto next = std::make_unique<Scene>(t.ctx(), "hud", 1);
  scene::Instantiator build(desc.roots, *next, nullptr, errors);
  build.run();
  EXPECT_TRUE(build.failed());
  EXPECT_THAT(errors.text(), testing::HasSubstr("Pausebutton"));
}

}  // namespace
