// Panels in and out in real time, while the game is paused.
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/transition.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;
using namespace engine::ui;

namespace {

// The members are built in the order written: adding the UiTransition is what puts a CanvasGroup
// on the panel, so `group` must come after `fx`. The 0.25 s duration is 15 frames of 1/60 s.
struct Paused : uitest::UiFixture {
  SceneObject& panel = rect("Pause", {600, 300}, {720, 480});
  UiTransition& fx = panel.addComponent<UiTransition>();
  CanvasGroup& group = *panel.getComponent<CanvasGroup>();
  Paused() {
    fx.duration = 0.25f;
    t.clock().setTimeScale(0);
  }
};

// A cubic ease-out for t from 0 to 1: at 0.4 it gives 1 - 0.6 * 0.6 * 0.6 = 0.784.
float easeOut(float t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

TEST(UiTransition, FadesInAndOutInRealTimeWhileTheGameIsPaused) {
  Paused p;
  p.fx.setVisibility(0);
  p.fx.show();
  p.frame(6);  // 0.1 s of 0.25 s
  EXPECT_NEAR(p.group.alpha, easeOut(0.4f), 1e-4f);
  EXPECT_FALSE(p.group.interactable) << "no presses until it is fully in";
  // 6 + 9 frames make the full 0.25 s.
  p.frame(9);
  EXPECT_FLOAT_EQ(p.group.alpha, 1);
  EXPECT_TRUE(p.group.interactable);
  p.fx.hide();
  p.frame(15);
  EXPECT_FALSE(p.panel.activeSelf()) << "hidden at the end, then deactivated";
  p.fx.show();
  EXPECT_TRUE(p.panel.activeSelf());
  EXPECT_FLOAT_EQ(p.group.alpha, 0) << "it comes in from nothing";
}

TEST(UiTransition, SlideMovesFromItsOffsetToItsRestingPlace) {
  Paused p;
  p.fx.kind = UiTransition::Kind::Slide;
  p.fx.slideFrom = {0, -200};
  auto& rt = *p.panel.getComponent<RectTransform>();
  // Taken before setVisibility(0), which moves the panel by the offset.
  Vec2 rest = rt.anchoredPosition;
  p.fx.setVisibility(0);
  EXPECT_EQ(rt.anchoredPosition, rest + Vec2(0, -200));
  EXPECT_FLOAT_EQ(p.group.alpha, 1) << "a slide alone does not fade";
  p.fx.show();
  p.frame(15);
  EXPECT_EQ(rt.anchoredPosition, rest);
}

TEST(UiTransition, ButtonsShowAndHideItByName) {
  Paused p;
  auto& button = p.widget<Button>("Resume", {0, 0}, {200, 200});
  // The component name is left empty, so "hide" is found by its method name on the panel.
  button.onClick = {MethodBinding{Ref<SceneObject>(p.panel), "", "hide", {}}};
  p.frame(20);
  p.down(1, 100, 100);
  p.up(1, 100, 100);
  p.frame(20);
  EXPECT_FALSE(p.panel.activeSelf());
}

}  // namespace
