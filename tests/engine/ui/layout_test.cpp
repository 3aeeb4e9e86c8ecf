// Rect layout, canvas scaling across phone and tablet shapes, safe areas,
// scale, masks and input-mode visibility.
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;
using namespace engine::ui;

namespace {

// Anchors and pivot are fractions, of the parent and of the rect itself; position and sizeDelta
// are lengths.
struct RectCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
  Rect expected;
};

void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class RectLayout : public testing::TestWithParam<RectCase> {};

// rectIn() works the rect out from the fields and the parent it is given, so the test needs
// neither a canvas nor a frame.
TEST_P(RectLayout, AnchorsPivotAndOffsetsPlaceTheRect) {
  const RectCase& c = GetParam();
  testsupport::TestRuntime t;
  auto& r = t.create("R").addComponent<RectTransform>();
  r.anchorMin = c.anchorMin;
  r.anchorMax = c.anchorMax;
  r.pivot = c.pivot;
  r.anchoredPosition = c.position;
  r.sizeDelta = c.sizeDelta;
  EXPECT_EQ(r.rectIn({{0, 0}, {1000, 500}}), c.expected);
}

// Parent (0,0)-(1000,500). Anchor span a0..a1 = parent * anchors; size =
// span + sizeDelta; the pivot sits at a0 + span * pivot + position.
INSTANTIATE_TEST_SUITE_P(
    Table, RectLayout,
    testing::Values(
        // Pivot at (500,250); 100x50 around it.
        RectCase{"Centred",
                 {.5f, .5f},
                 {.5f, .5f},
                 {.5f, .5f},
                 {0, 0},
                 {100, 50},
                 {{450, 225}, {550, 275}}},
        // Pivot (top-right) at (1000-20, 500-10).
        RectCase{"TopRightCorner",
                 {1, 1},
                 {1, 1},
                 {1, 1},
                 {-20, -10},
                 {100, 50},
                 {{880, 440}, {980, 490}}},
        // Span the parent; left 10, bottom 20, right 30, top 40 margins:
        // sizeDelta (-40,-60), position (-10,-10) with a centred pivot.
        RectCase{"StretchWithMargins",
                 {0, 0},
                 {1, 1},
                 {.5f, .5f},
                 {-10, -10},
                 {-40, -60},
                 {{10, 20}, {970, 460}}},
        // Bottom bar: width follows the parent, 80 tall.
        RectCase{"BottomBar", {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 80}, {{0, 0}, {1000, 80}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RectLayout, StretchAndPlaceHelpersMatchTheFields) {
  testsupport::TestRuntime t;
  auto& r = t.create("R").addComponent<RectTransform>();
  // The margins go in as left, bottom, right, top. They match the StretchWithMargins row above,
  // which sets the same rect through the raw fields.
  r.stretch(10, 20, 30, 40);
  EXPECT_EQ(r.rectIn({{0, 0}, {1000, 500}}), (Rect{{10, 20}, {970, 460}}));
  EXPECT_EQ(r.offsetMin(), Vec2(10, 20));
  // Offsets are measured from the anchors towards larger coordinates, so margins on the right and
  // top come out negative.
  EXPECT_EQ(r.offsetMax(), Vec2(-30, -40));
  // The corner serves as anchor and as pivot, and replaces what stretch() had set. The rect's own
  // bottom-right corner lands at (1000 - 24, 24), and its left edge at 976 - 160 = 816.
  r.place({1, 0}, {-24, 24}, {160, 160});  // bottom-right, 24 in from both edges
  EXPECT_EQ(r.rectIn({{0, 0}, {1000, 500}}), (Rect{{816, 24}, {976, 184}}));
}

// A screen size with its expected scale, shared by the two parameterised suites that run over
// several screens.
struct ScaleCase {
  const char* name;
  int width, height;
  float expected;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class CanvasScale : public testing::TestWithParam<ScaleCase> {};

// Reference 1920x1080, match 0.5: scale = sqrt(w/1920 * h/1080).
TEST_P(CanvasScale, MatchesWidthAndHeightHalfAndHalf) {
  Canvas c;
  // The 400 dpi have no part in this mode; size alone decides. For the tablet 2048/1920 = 1.0667
  // and 1536/1080 = 1.4222, and the root of their product is 1.2317.
  EXPECT_NEAR(c.scaleFor({GetParam().width, GetParam().height}, 400), GetParam().expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale,
                         testing::Values(ScaleCase{"Reference16x9", 1920, 1080, 1.0f},
                                         ScaleCase{"Laptop16x9", 1280, 720, 0.666667f},
                                         ScaleCase{"Phone19p5x9", 2340, 1080, 1.103970f},
                                         ScaleCase{"Tablet4x3", 2048, 1536, 1.231681f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasScale, PixelAndPhysicalModes) {
  Canvas c;
  c.scaleMode = Canvas::ScaleMode::ConstantPixelSize;
  c.scaleFactor = 1.5f;
  // Neither screen size nor dpi enters this mode; the factor comes back as it was set.
  EXPECT_EQ(c.scaleFor({800, 600}, 96), 1.5f);
  c.scaleMode = Canvas::ScaleMode::ConstantPhysicalSize;
  // 320 / 160 = 2. The factor of 1.5 set above does not enter the result.
  EXPECT_EQ(c.scaleFor({800, 600}, 320), 2.0f) << "320 dpi is two pixels per dp";
  c.scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
  c.matchWidthOrHeight = 1;
  EXPECT_NEAR(c.scaleFor({2340, 1080}, 400), 1.0f, 1e-6f) << "height alone";
}

// The game's HUD shape: joystick bottom-left, three action buttons up the
// bottom-right, pause top-right, all with point anchors in their corners.
class HudFits : public testing::TestWithParam<ScaleCase> {};

// Places the controls, runs one frame and then compares their screen rects with the screen and
// pairwise with each other.
TEST_P(HudFits, EveryControlIsOnScreenAndApart) {
  uitest::UiFixture f;
  // Changes a copy of the current screen, so the fields not named here keep their values.
  Screen s = f.input().screen();
  s.width = GetParam().width;
  s.height = GetParam().height;
  f.input().setScreen(s);
  // The return type is spelled out because a deduced one would drop the reference, and the
  // addresses taken below would be those of temporaries.
  auto place = [&](const char* name, Vec2 corner, Vec2 pos, Vec2 size) -> Button& {
    auto& b = f.widget<Button>(name, {0, 0}, size);
    // Replaces the placing done by widget(). The corner is also the pivot, so a position points
    // inwards from it: Sprint at -60 covers the strip from 240 to 60 units left of the right edge.
    b.object().getComponent<RectTransform>()->place(corner, pos, size);
    return b;
  };
  std::vector<Button*> controls = {
      &place("Joystick", {0, 0}, {60, 60}, {400, 400}),
      &place("Sprint", {1, 0}, {-60, 60}, {180, 180}),
      &place("Interact", {1, 0}, {-60, 280}, {180, 180}),
      &place("Drop", {1, 0}, {-260, 60}, {180, 180}),
      &place("Pause", {1, 1}, {-40, -40}, {150, 150}),
  };
  f.frame();
  const Rect screen{{0, 0}, {static_cast<float>(s.width), static_cast<float>(s.height)}};
  float scale = f.canvas.currentScale();
  for (Button* b : controls) {
    const Rect& r = b->object().getComponent<RectTransform>()->screenRect();
    // Cutting a rect with the screen leaves it unchanged exactly when it lies wholly inside.
    EXPECT_EQ(r.intersect(screen), r) << b->object().name() << " leaves the screen";
    for (Button* o : controls) {
      if (o == b) continue;
      const Rect& q = o->object().getComponent<RectTransform>()->screenRect();
      // dp() gives canvas units, and the scale turns them into the pixels that screenRect() uses.
      // The tightest pair is Drop and Sprint, with 260 - 240 = 20 units between them.
      EXPECT_GE(r.distanceTo(q), f.canvas.dp(8) * scale - 1e-3f)
          << b->object().name() << " and " << o->object().name() << " are too close";
    }
  }
}

// The smallest screen is the hardest on the gaps: its scale is about 0.616, so 20 units shrink to
// about 12 pixels.
INSTANTIATE_TEST_SUITE_P(Screens, HudFits,
                         testing::Values(ScaleCase{"Reference16x9", 1920, 1080, 1},
                                         ScaleCase{"Phone19p5x9", 2340, 1080, 1},
                                         ScaleCase{"Tablet4x3", 2048, 1536, 1},
                                         ScaleCase{"Small4x3", 1024, 768, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SafeArea, KeepsItsSubtreeClearOfTheNotch) {
  uitest::UiFixture f;
  Screen s = f.input().screen();
  s.safeLeft = 120;
  s.safeTop = 30;
  f.input().setScreen(s);
  // The 10x10 size is a placeholder: SafeArea sets the rect itself, as the check after the frame
  // shows.
  SceneObject& safe = f.rect("Safe", {0, 0}, {10, 10});
  safe.addComponent<SafeArea>();
  auto& corner = f.widget<uitest::TouchArea>("TopLeft", {0, 0}, {100, 100}, &safe);
  // Anchored to the top-left corner of its parent, the element moves with the safe rect: the left
  // edge goes to 120 and the top edge to 1080 - 30 = 1050.
  corner.object().getComponent<RectTransform>()->place({0, 1}, {0, 0}, {100, 100});
  f.frame();
  EXPECT_EQ(safe.getComponent<RectTransform>()->screenRect(), (Rect{{120, 0}, {1920, 1050}}));
  EXPECT_EQ(corner.object().getComponent<RectTransform>()->screenRect(),
            (Rect{{120, 950}, {220, 1050}}));
}

TEST(Layout, ScaleShrinksAnElementAndItsChildrenAboutThePivot) {
  uitest::UiFixture f;
  SceneObject& panel = f.rect("Panel", {0, 0}, {1000, 600});
  auto& pr = *panel.getComponent<RectTransform>();
  pr.pivot = {0.5f, 0.5f};
  pr.place({0, 0}, {500, 300}, {1000, 600});
  // place() moves the pivot to the corner it is given, so the pivot has to be set to the middle
  // again. With the pivot left at the corner, (500,300) would be the panel's bottom-left and not
  // its centre.
  pr.pivot = {0.5f, 0.5f};
  pr.scale = {0.5f, 0.5f};
  SceneObject& child = f.rect("Child", {0, 0}, {0, 0}, &panel);
  // Without margins the child fills its parent, and so must show the same rect after scaling
  // although its own scale was not touched.
  child.getComponent<RectTransform>()->stretch();
  f.frame();
  // Pivot at (500,300): the 1000x600 panel shrinks to 500x300 around it.
  EXPECT_EQ(pr.screenRect(), (Rect{{250, 150}, {750, 450}}));
  EXPECT_EQ(child.getComponent<RectTransform>()->screenRect(), (Rect{{250, 150}, {750, 450}}));
}

TEST(Layout, MaskedChildrenTakePointersOnlyInsideTheMask) {
  uitest::UiFixture f;
  SceneObject& view = f.rect("View", {0, 0}, {500, 500});
  view.addComponent<RectMask>();
  // The item covers x from 400 to 800 but the mask ends at 500, so just its first 100 px can be
  // touched.
  auto& item = f.widget<uitest::TouchArea>("Item", {400, 0}, {400, 100}, &view);
  f.down(1, 450, 50);  // inside both
  f.down(2, 650, 50);  // inside the item, outside the mask
  f.frame();
  EXPECT_EQ(f.ui.router().holder(0), &item);
  // The finger at x = 650 goes to nobody: the masked part of the item does not count, and no other
  // widget lies there.
  EXPECT_EQ(f.ui.router().holder(1), nullptr);
}

TEST(Layout, TouchControlsShowOnlyInTouchMode) {
  uitest::UiFixture f;
  SceneObject& controls = f.rect("TouchControls", {0, 0}, {1920, 1080});
  controls.addComponent<InputModeVisibility>().visibleWhen =
      InputModeVisibility::When::TouchControls;
  auto& area = f.widget<uitest::TouchArea>("Look", {0, 0}, {1920, 1080}, &controls);
  // The mouse button stands in for finger 0. It does not switch the layout as a real touch would,
  // so the controls stay hidden.
  f.input().post(InputEvent::mouseButton(MouseButton::Left, true, {100, 100}));
  f.frame();
  EXPECT_EQ(f.ui.router().holder(0), nullptr) << "a desktop hides the touch controls";
  // The first press is ended before the layout changes, so that the press below is a fresh one
  // that can find a holder.
  f.input().post(InputEvent::mouseButton(MouseButton::Left, false, {100, 100}));
  f.input().forceHandheld(true);  // --touch-ui
  f.frame();
  f.input().post(InputEvent::mouseButton(MouseButton::Left, true, {100, 100}));
  f.frame();
  EXPECT_EQ(f.ui.router().holder(0), &area);
}

TEST(Layout, TheFirstTouchOnADesktopLandsOnTheTouchControlsItBringsIn) {
  uitest::UiFixture f;
  SceneObject& controls = f.rect("TouchControls", {0, 0}, {1920, 1080});
  controls.addComponent<InputModeVisibility>().visibleWhen =
      InputModeVisibility::When::TouchControls;
  auto& stick = f.widget<uitest::TouchArea>("Stick", {0, 0}, {400, 400}, &controls);
  // Runs one frame in desktop mode first, so the controls start out hidden and it is the touch
  // that must bring them in.
  f.frame();
  ASSERT_FALSE(f.input().touchControlsShown());
  f.down(1, 200, 200);
  // One frame has to do it all: switch the layout, make the controls visible and only then look
  // for the widget under the finger. Routing before the switch would find the stick still hidden.
  f.frame();
  EXPECT_TRUE(f.input().touchControlsShown());
  EXPECT_EQ(f.ui.router().holder(0), &stick) << "the finger that switched layouts is not lost";
}

}  // namespace
