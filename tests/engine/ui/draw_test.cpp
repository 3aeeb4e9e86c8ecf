// What the canvases put in the renderer's 2D list. Screen 1920x1080 at one
// pixel per unit; the list's y grows downwards, so a rect from y0 to y1 (up)
// lands at 1080 - y1 .. 1080 - y0.
#include <gtest/gtest.h>

#include "engine/render/draw2d.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/sprites.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;
using namespace engine::ui;
using render::DrawList2D;
using render::Rgba8;

namespace {

// Each test makes its own Drawn as a local. There is a single list, so a reference kept from an
// earlier draw() shows the newest frame after the next call.
struct Drawn : uitest::UiFixture {
  DrawList2D list;
  Drawn() { list.setScreenSize({kWidth, kHeight}); }
  // Runs a frame first, so that changes to widgets, screen or fingers are taken in, then clears
  // the list so that vertex and command counts cover one drawing only.
  const DrawList2D& draw() {
    frame();
    list.clear();
    ui.draw(list);
    return list;
  }
};

// x and y extent of every vertex in the list.
render::Rect extent(const DrawList2D& l) {
  // The bounds start inside out so the first vertex sets both. An empty list would give a negative
  // size, so tests for nothing drawn ask vertices().empty() instead.
  Vec2 lo(1e9f), hi(-1e9f);
  for (const auto& v : l.vertices()) {
    lo = glm::min(lo, v.pos);
    hi = glm::max(hi, v.pos);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

TEST(Draw, ImageWithoutASpriteIsARectOfItsColourWithYFlipped) {
  Drawn d;
  d.widget<Image>("Bar", {100, 100}, {200, 50}).color = Color::red();
  const DrawList2D& l = d.draw();
  ASSERT_EQ(l.vertices().size(), 4u);
  // The top edge is at 100 + 50 = 150 upwards, so the rect starts at 1080 - 150 = 930 in the list.
  EXPECT_EQ(extent(l), (render::Rect{100, 930, 200, 50}));
  EXPECT_EQ(l.vertices()[0].color, (Rgba8{255, 0, 0, 255}));
}

TEST(Draw, HorizontalFillShowsItsShareFromTheOrigin) {
  Drawn d;
  auto& bar = d.widget<Image>("Loading", {100, 100}, {400, 50});
  bar.type = Image::Type::Filled;
  bar.fillAmount = 0.25f;
  // A quarter of 400 is 100 px, starting at the left edge.
  EXPECT_EQ(extent(d.draw()), (render::Rect{100, 930, 100, 50}));
  bar.fillOrigin = 1;  // from the right
  // The right edge is at 500, so the same 100 px now start at 400.
  EXPECT_EQ(extent(d.draw()), (render::Rect{400, 930, 100, 50}));
  bar.fillAmount = 0;
  // Nothing filled must add no vertices at all, not a quad of zero width.
  EXPECT_TRUE(d.draw().vertices().empty());
}

TEST(Draw, SlicedFrameKeepsItsCornersAtTheCanvasScale) {
  Drawn d;
  auto& frame = d.widget<Image>("Frame", {100, 100}, {400, 100});
  frame.sprite = iconSprite("button");  // 64 px, 24 px corners
  frame.type = Image::Type::Sliced;
  const DrawList2D& l = d.draw();
  ASSERT_EQ(l.vertices().size(), 36u) << "nine quads";
  // The first quad is the top-left corner: 24 px at scale 1.
  EXPECT_FLOAT_EQ(l.vertices()[1].pos.x - l.vertices()[0].pos.x, 24);
  // Width and height are both halved, so 960 / 1920 and 540 / 1080 agree on 0.5 whichever side the
  // canvas matches.
  Screen half = d.input().screen();
  half.width = 960;
  half.height = 540;  // scale 0.5: the same frame at half size, corners 12 px
  d.input().setScreen(half);
  const DrawList2D& l2 = d.draw();
  EXPECT_FLOAT_EQ(l2.vertices()[1].pos.x - l2.vertices()[0].pos.x, 12);
}

TEST(Draw, GroupAlphaAndTheDimmedLookTintTheTargetGraphic) {
  Drawn d;
  SceneObject& panel = d.rect("Panel", {0, 0}, {1920, 1080});
  panel.addComponent<CanvasGroup>().alpha = 0.5f;
  auto& image = d.widget<Image>("Button", {100, 100}, {200, 200}, &panel);
  auto& button = image.object().addComponent<Button>();
  // 127.5 is rounded up to 128.
  EXPECT_EQ(d.draw().vertices()[0].color, (Rgba8{255, 255, 255, 128}));  // 0.5 * 255
  // The two alphas multiply: 0.5 * 0.5 * 255 = 63.75, rounded to 64.
  button.interactable = false;
  // disabledColor (0.6, 0.6, 0.6, 0.5) times alpha 0.5: 153, 153, 153, 64.
  EXPECT_EQ(d.draw().vertices()[0].color, (Rgba8{153, 153, 153, 64}));
  panel.getComponent<CanvasGroup>()->alpha = 0;
  EXPECT_TRUE(d.draw().vertices().empty());
}

TEST(Draw, PressedControlDrawsItsSubtreeSmallerAboutItsCentre) {
  Drawn d;
  auto& image = d.widget<Image>("Button", {100, 100}, {200, 200});
  image.object().addComponent<Button>();
  // Positioned relative to the button, the icon covers 150 to 250 on both axes and so shares its
  // centre.
  d.widget<Image>("Icon", {50, 50}, {100, 100}, &image.object());
  d.down(1, 200, 200);
  const DrawList2D& l = d.draw();
  // The parent is drawn first: vertices 0 to 3 are the button, 4 to 7 the icon.
  ASSERT_EQ(l.vertices().size(), 8u);
  // Scale 0.92 about (200, 200): the 200 px button is 184 px, the icon 92 px.
  EXPECT_EQ(extent(l), (render::Rect{108, 1080 - 292, 184, 184}));
  EXPECT_FLOAT_EQ(l.vertices()[5].pos.x - l.vertices()[4].pos.x, 92);
  d.up(1, 200, 200);
  // Letting go with the same finger brings back full size; the top is at 1080 - 300 = 780.
  EXPECT_EQ(extent(d.draw()), (render::Rect{100, 780, 200, 200}));
}

TEST(Draw, BestFitTextTakesTheLargestSizeThatFits) {
  Drawn d;
  auto& text = d.widget<Text>("Title", {100, 100}, {400, 100});
  text.text = "Objective # 10";
  text.bestFit = true;
  text.minSize = 10;
  text.maxSize = 200;
  d.draw();
  float px = text.drawnSize({400, 100}, 1);
  render::Font& f = text.fontOrDefault();
  // Measures independently of the widget: wraps at the box width, then checks the widest line and
  // the total height of the lines against 400 by 100.
  auto fits = [&](float s) {
    auto lines = f.wrap(text.text, s, 400);
    float w = 0;
    for (auto& line : lines) w = std::max(w, line.width);
    return w <= 400 && lines.size() * f.lineHeight(s) <= 100;
  };
  EXPECT_TRUE(fits(px));
  // One pixel more must overflow, which proves the size is the largest and not merely one that
  // fits. This needs the box, not maxSize, to be the limit.
  EXPECT_FALSE(fits(px + 1));
  EXPECT_GT(px, 10);
  EXPECT_FALSE(d.list.vertices().empty());
}

TEST(Draw, JoystickKnobFollowsTheFinger) {
  Drawn d;
  auto& stick = d.widget<Joystick>("Joystick", {100, 100}, {400, 400});
  stick.baseSize = 400;
  d.down(1, 400, 300);  // 100 px right of the centre (300, 300)
  const DrawList2D& l = d.draw();
  ASSERT_EQ(l.vertices().size(), 8u) << "base and knob";
  // Knob radius 400 / 2 * 0.45 = 90 around (400, 1080 - 300).
  render::Rect knob{l.vertices()[4].pos.x, l.vertices()[4].pos.y,
                    l.vertices()[6].pos.x - l.vertices()[4].pos.x,
                    l.vertices()[6].pos.y - l.vertices()[4].pos.y};
  // The finger is inside the base radius of 200, so the knob centres on it: 400 - 90 = 310 and 780
  // - 90 = 690.
  EXPECT_EQ(knob, (render::Rect{310, 690, 180, 180}));
  EXPECT_EQ(l.vertices()[0].color.a, 255) << "held: full strength";
}

TEST(Draw, MaskedChildrenAreCutToTheMask) {
  Drawn d;
  SceneObject& view = d.rect("View", {100, 100}, {500, 500});
  view.addComponent<RectMask>();
  // The item covers 500 to 900 across while the view ends at 600, so most of it lies outside.
  d.widget<Image>("Item", {400, 0}, {400, 100}, &view);
  const DrawList2D& l = d.draw();
  ASSERT_EQ(l.commands().size(), 1u);
  // The cut is carried by the command's clip rect, flipped like any other: the view's top at 600
  // becomes 1080 - 600 = 480.
  EXPECT_EQ(l.commands()[0].clip, (render::Rect{100, 480, 500, 500}));
}

}  // namespace
