/*
 * Checks the 2D draw list on the CPU alone, by reading back the vertices, indices and commands
 * that its calls leave behind. Each test starts from an empty 800 x 600 list, draws into it and
 * compares positions, texture coordinates, tints and the way quads are grouped into commands.
 * Where the exact triangles do not matter, their summed area stands for coverage. Clips nest as a
 * stack, so pushes and pops must pair up, and the order of drawing matters both for grouping and
 * for the opening tint.
 */
#include <gtest/gtest.h>

#include "engine/render/draw2d.hpp"

using namespace engine;
using namespace engine::render;

namespace {

// The screen size is the clip in force when none is pushed, and also the area a quad must cover to
// count as an opening tint.
DrawList2D screen() {
  DrawList2D dl;
  dl.setScreenSize({800, 600});
  return dl;
}

// Area of the triangles of a list.
float area(const DrawList2D& dl) {
  float sum = 0;
  const auto& v = dl.vertices();
  const auto& idx = dl.indices();
  // Writing i + 2 < size keeps an empty list out of the loop; size - 2 would wrap round, as size_t
  // is unsigned.
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    const Vec2 a = v[idx[i]].pos, b = v[idx[i + 1]].pos, c = v[idx[i + 2]].pos;
    // Half the cross product of two edges: (0, 0), (10, 0), (10, 5) give 25. The absolute value
    // makes the winding irrelevant. Overlapping triangles count twice, so slices that overlap give
    // too large a sum and gaps too small a one.
    sum += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return sum;
}

std::shared_ptr<Texture> texture() { return std::make_shared<Texture>(32, 32); }

}  // namespace

TEST(DrawList2D, ARectIsOneQuadOfTheWhiteTextureClippedToTheScreen) {
  DrawList2D dl = screen();
  dl.rect({10, 20, 100, 50}, Color::red());
  ASSERT_EQ(dl.commands().size(), 1u);
  EXPECT_EQ(dl.commands()[0].texture, Texture::white().get());
  EXPECT_EQ(dl.commands()[0].clip, (Rect{0, 0, 800, 600}));
  EXPECT_EQ(dl.commands()[0].indexCount, 6u);
  EXPECT_EQ(dl.vertices()[0].pos, Vec2(10, 20));
  // The corners go round the quad, so vertex 2 is opposite vertex 0: 10 + 100 and 20 + 50. Other
  // tests here rely on that order.
  EXPECT_EQ(dl.vertices()[2].pos, Vec2(110, 70));
  EXPECT_EQ(dl.vertices()[0].color, (Rgba8{255, 0, 0, 255}));
}

TEST(DrawList2D, SameTextureAndClipShareACommandOtherwiseANewOneStarts) {
  DrawList2D dl = screen();
  auto tex = texture();
  dl.rect({0, 0, 10, 10}, Color::white());
  dl.rect({20, 0, 10, 10}, Color::white());
  dl.image({0, 0, 10, 10}, tex);
  dl.pushClip({100, 100, 50, 50});
  dl.pushClip({120, 80, 100, 40});  // nested: the intersection
  // The texture is the same as for the image before it, but the clip is not, and that alone starts
  // a third command.
  dl.image({0, 0, 10, 10}, tex);
  dl.popClip();
  dl.popClip();
  ASSERT_EQ(dl.commands().size(), 3u);
  EXPECT_EQ(dl.commands()[0].indexCount, 12u);
  // The clips span x 100..150, y 100..150 and x 120..220, y 80..120; they share x 120..150, y
  // 100..120.
  EXPECT_EQ(dl.commands()[2].clip, (Rect{120, 100, 30, 20}));
  dl.clear();
  EXPECT_TRUE(dl.empty());
}

TEST(DrawList2D, NineSliceKeepsTheCornersAndStretchesTheMiddle) {
  DrawList2D dl = screen();
  Sprite s(texture(), {0, 0, 32, 32}, {8, 8, 8, 8});
  dl.sprite({100, 100, 200, 60}, s, Color::white());
  ASSERT_EQ(dl.indices().size(), 9u * 6);
  // The first quad is the top-left corner: 8 x 8 pixels, uv 0..0.25.
  EXPECT_EQ(dl.vertices()[0].pos, Vec2(100, 100));
  EXPECT_EQ(dl.vertices()[2].pos, Vec2(108, 108));
  // The corner is 8 of the texture's 32 texels wide.
  EXPECT_FLOAT_EQ(dl.vertices()[2].uv.x, 0.25f);
  EXPECT_FLOAT_EQ(area(dl), 200 * 60);
}

TEST(DrawList2D, NineSliceBordersShrinkWhenTheRectIsSmallerThanThem) {
  DrawList2D dl = screen();
  Sprite s(texture(), {0, 0, 32, 32}, {8, 8, 8, 8});
  dl.sprite({0, 0, 10, 10}, s, Color::white());
  // Borders 8 + 8 in 10 pixels scale by 10/16: corners of 5 px, no middle.
  EXPECT_EQ(dl.indices().size(), 4u * 6);
  // Four corners of 5 x 5 fill the square exactly. Left at 8 x 8 they would overlap and sum to
  // 256.
  EXPECT_FLOAT_EQ(area(dl), 100);
}

// A sprite whose middle is plain white: drawn large enough, the middle comes
// from the white texture after the eight other slices (they meet edge to
// edge, so the order changes no pixel); drawn smaller it samples the finer
// mip levels' edges too and stays its own.
struct PlainMiddleCase {
  // Becomes the end of the test's name, where gtest accepts only letters, digits and underscores.
  const char* name;
  bool plainMiddle;
  Rect r;  // 32 x 32 texels, borders 8: the middle is 16 texels
  bool fromWhite;
};
class PlainMiddle : public testing::TestWithParam<PlainMiddleCase> {};

TEST_P(PlainMiddle, IsDrawnFromTheWhiteTextureOnlyWhereThatSamplesTheSame) {
  const PlainMiddleCase& c = GetParam();
  DrawList2D dl = screen();
  Sprite s(texture(), {0, 0, 32, 32}, {8, 8, 8, 8});
  s.plainMiddle = c.plainMiddle;
  dl.sprite(c.r, s, Color::rgba(0.2f, 0.4f, 0.6f, 0.5f));
  EXPECT_FLOAT_EQ(area(dl), c.r.w * c.r.h) << "the slices still cover the rectangle once";
  ASSERT_EQ(dl.indices().size(), 9u * 6);
  // Where the middle stays with the sprite all nine slices share one command, so there is no
  // second command to look at and the test ends here.
  if (!c.fromWhite) {
    ASSERT_EQ(dl.commands().size(), 1u);
    EXPECT_EQ(dl.commands()[0].texture, s.texture.get());
    return;
  }
  ASSERT_EQ(dl.commands().size(), 2u);
  EXPECT_EQ(dl.commands()[0].texture, s.texture.get());
  EXPECT_EQ(dl.commands()[0].indexCount, 8u * 6);
  EXPECT_EQ(dl.commands()[1].texture, Texture::white().get());
  // Eight quads of six indices come first, so index 48 opens the ninth, the middle; its first and
  // third indices are opposite corners. For the case at {10, 10, 200, 60} they are (18, 18) and
  // (202, 62).
  const Vertex2D& a = dl.vertices()[dl.indices()[8 * 6]];
  const Vertex2D& b = dl.vertices()[dl.indices()[8 * 6 + 2]];
  EXPECT_EQ(a.pos, Vec2(c.r.x + 8, c.r.y + 8));
  EXPECT_EQ(b.pos, Vec2(c.r.right() - 8, c.r.bottom() - 8));
  EXPECT_EQ(a.color, dl.vertices()[0].color) << "tinted as the rest of the sprite";
}

// Less the 16 pixels of borders, the middles are 184 x 44, 10 x 10 and 184 x 9. The last is wide
// enough but too low, so both directions must reach ten pixels for the white texture to be used.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainMiddle,
    testing::Values(PlainMiddleCase{"Stretched", true, {10, 10, 200, 60}, true},
                    PlainMiddleCase{"AtTenOfItsSixteenTexels", true, {10, 10, 26, 26}, true},
                    PlainMiddleCase{"SmallerThanThat", true, {10, 10, 200, 16 + 9}, false},
                    PlainMiddleCase{"NotPlain", false, {10, 10, 200, 60}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct LinearFillCase {
  FillMethod method;
  // Its meaning depends on the method: 0 is the left or the bottom, 1 the right or the top.
  int origin;
  Rect expected;
  // The top-left corner's texture coordinates in x and y, the bottom-right corner's in z and w.
  Vec4 expectedUv;
};
class LinearFill : public testing::TestWithParam<LinearFillCase> {};

std::string fillName(const testing::TestParamInfo<LinearFillCase>& i) {
  static const char* names[] = {"HorizontalFromLeft", "HorizontalFromRight", "VerticalFromBottom",
                                "VerticalFromTop"};
  // Names go by position, so this array must keep the order of the cases below; a case added there
  // needs a name here, or the index runs past the end.
  return names[i.index];
}

TEST_P(LinearFill, ShowsTheAmountFromItsOrigin) {
  const LinearFillCase& c = GetParam();
  DrawList2D dl = screen();
  Sprite s(texture());
  dl.filledSprite({0, 0, 200, 100}, s, Color::white(), {c.method, 0.25f, c.origin});
  ASSERT_EQ(dl.vertices().size(), 4u);
  EXPECT_EQ(dl.vertices()[0].pos, Vec2(c.expected.x, c.expected.y));
  EXPECT_EQ(dl.vertices()[2].pos, Vec2(c.expected.right(), c.expected.bottom()));
  // The texture coordinates are cut along with the rectangle: a quarter fill shows a quarter of
  // the picture at its normal scale, not the whole picture squeezed.
  EXPECT_FLOAT_EQ(dl.vertices()[0].uv.x, c.expectedUv.x);
  EXPECT_FLOAT_EQ(dl.vertices()[0].uv.y, c.expectedUv.y);
  EXPECT_FLOAT_EQ(dl.vertices()[2].uv.x, c.expectedUv.z);
  EXPECT_FLOAT_EQ(dl.vertices()[2].uv.y, c.expectedUv.w);
}

// From the right, a quarter of 200 is 50 pixels starting at 150, and u starts at 150 / 200 = 0.75.
INSTANTIATE_TEST_SUITE_P(
    Origins, LinearFill,
    testing::Values(LinearFillCase{FillMethod::Horizontal, 0, {0, 0, 50, 100}, {0, 0, 0.25f, 1}},
                    LinearFillCase{FillMethod::Horizontal, 1, {150, 0, 50, 100}, {0.75f, 0, 1, 1}},
                    // Vertical origin 0 is the bottom: the lowest quarter, v 0.75..1.
                    LinearFillCase{FillMethod::Vertical, 0, {0, 75, 200, 25}, {0, 0.75f, 1, 1}},
                    LinearFillCase{FillMethod::Vertical, 1, {0, 0, 200, 25}, {0, 0, 1, 0.25f}}),
    fillName);

class RadialFill : public testing::TestWithParam<float> {};

TEST_P(RadialFill, OnASquareCoversTheAmountAtEachEighthOfATurn) {
  // From the centre of a square, every 45 degrees of sweep adds one of eight
  // equal triangles (centre, edge midpoint, corner): area = amount x whole.
  const float amount = GetParam();
  DrawList2D dl = screen();
  Sprite s(texture());
  dl.filledSprite({0, 0, 100, 100}, s, Color::white(), {FillMethod::Radial360, amount, 2, true});
  // Each eighth is 1250 of the 10000 square pixels, so an amount of 0.625 gives five of them,
  // 6250.
  EXPECT_NEAR(area(dl), amount * 100 * 100, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Eighths, RadialFill,
                         testing::Values(0.125f, 0.25f, 0.5f, 0.625f, 0.875f, 1.0f),
                         [](const testing::TestParamInfo<float>& i) {
                           // Eighths are exact in binary floating point, so the product is whole
                           // and the cast loses nothing: 0.625 becomes "eighths5".
                           return "eighths" + std::to_string(static_cast<int>(i.param * 8));
                         });

TEST(DrawList2D, RadialFillFromTheTopClockwiseStartsOnTheRight) {
  DrawList2D dl = screen();
  Sprite s(texture());
  dl.filledSprite({0, 0, 100, 100}, s, Color::white(), {FillMethod::Radial360, 0.25f, 2, true});
  // Top-centre to right-centre clockwise on screen: every point in the top-right quarter.
  for (const Vertex2D& v : dl.vertices()) {
    // The small allowance is for rounding in points that lie on the centre lines themselves.
    EXPECT_GE(v.pos.x, 50 - 1e-3f);
    EXPECT_LE(v.pos.y, 50 + 1e-3f);
  }
  DrawList2D ccw = screen();
  ccw.filledSprite({0, 0, 100, 100}, s, Color::white(), {FillMethod::Radial360, 0.25f, 2, false});
  for (const Vertex2D& v : ccw.vertices()) EXPECT_LE(v.pos.x, 50 + 1e-3f);
}

TEST(DrawList2D, NothingIsDrawnForAnEmptyFillOrATransparentTint) {
  DrawList2D dl = screen();
  Sprite s(texture());
  dl.filledSprite({0, 0, 100, 100}, s, Color::white(), {FillMethod::Radial360, 0, 0, true});
  // Zero alpha would change no pixel, so the rectangle must leave neither vertices nor a command.
  dl.rect({0, 0, 10, 10}, Color::clear());
  EXPECT_TRUE(dl.empty());
}

TEST(DrawList2D, TextAdvancesAsTheFontMeasuresAndDrawsOneQuadPerVisibleGlyph) {
  DrawList2D dl = screen();
  Font& f = *Font::defaultFont();
  const float advance = dl.text(f, 18, {10, 10}, "Go left", Color::white());
  EXPECT_FLOAT_EQ(advance, f.lineWidth("Go left", 18));
  EXPECT_EQ(dl.indices().size(), 6u * 6) << "six letters, the space draws nothing";
}

TEST(DrawList2D, TextBoxCentresEachWrappedLine) {
  DrawList2D dl = screen();
  Font& f = *Font::defaultFont();
  const float h = dl.textBox(f, 18, {0, 0, 300, 200}, "one\ntwo", Color::white(), TextAlign::Center,
                             TextVAlign::Middle);
  // The result is the height of the two lines of text, not the 200 of the box they are centred in.
  EXPECT_FLOAT_EQ(h, 2 * f.lineHeight(18));
  // The leftmost pixel of "one" sits about (300 - width) / 2 in.
  float minX = 1e9f;
  // Runs over the vertices of both lines, so the leftmost glyph of either one decides. The
  // tolerance of 3 covers the gap between a glyph's quad and the start of its line.
  for (const Vertex2D& v : dl.vertices()) minX = std::min(minX, v.pos.x);
  EXPECT_NEAR(minX, (300 - f.lineWidth("one", 18)) / 2, 3.0f);
}

TEST(DrawList2D, AListOpeningWithAPlainQuadOverTheScreenHasItAsItsTint) {
  DrawList2D fade = screen();
  fade.rect({0, 0, 800, 600}, Color::rgba(0, 0, 0, 0.4f));
  // Same texture and clip as the fade, so both quads share one command; the tint therefore has to
  // come from the first quad, not from the command as a whole.
  fade.rect({10, 10, 50, 50}, Color::white());  // the rest of the HUD on top
  const Rgba8 tint = fade.openingTint();
  EXPECT_EQ(tint.a, 102) << "0.4 x 255";
  EXPECT_EQ(tint.r, 0);

  DrawList2D bleed = screen();  // larger than the screen: still over all of it
  bleed.rect({-4, -4, 810, 610}, Color::rgba(1, 0, 0, 0.5f));
  EXPECT_EQ(bleed.openingTint().r, 255);

  // The UI's plain colours are a white patch of its atlas: as plain.
  Sprite white(texture(), {2, 2, 4, 4});
  white.plain = true;
  DrawList2D threat = screen();
  threat.sprite({0, 0, 800, 600}, white, Color::rgba(0, 0, 0, 0.1f), false);
  threat.sprite({10, 10, 50, 50}, white, Color::white(), false);
  // 25.5 is rounded up, not cut off.
  EXPECT_EQ(threat.openingTint().a, 26) << "0.1 x 255";
  // The same sprite, rectangle and tint as before: only the flag differs, so it is the flag and
  // not the texture's content that decides.
  white.plain = false;
  DrawList2D patch = screen();
  patch.sprite({0, 0, 800, 600}, white, Color::rgba(0, 0, 0, 0.1f), false);
  EXPECT_EQ(patch.openingTint().a, 0) << "a sprite not known to be plain is a picture";
  // After clear the next quad counts as the opening one again, with nothing left over from the
  // sprite.
  patch.clear();
  patch.rect({0, 0, 800, 600}, Color::rgba(0, 0, 0, 0.1f));
  EXPECT_EQ(patch.openingTint().a, 26);
}

TEST(DrawList2D, NoTintWhenTheOpeningQuadLeavesPartOfTheScreenOrIsAPicture) {
  DrawList2D part = screen();
  part.rect({0, 0, 800, 590}, Color::rgba(0, 0, 0, 0.4f));
  EXPECT_EQ(part.openingTint().a, 0);

  DrawList2D clipped = screen();
  clipped.pushClip({0, 0, 400, 600});
  clipped.rect({0, 0, 800, 600}, Color::rgba(0, 0, 0, 0.4f));
  // The quad's corners span the whole screen, so the clip has to be taken into account as well. An
  // alpha of 0 is how the list says that it has no tint.
  EXPECT_EQ(clipped.openingTint().a, 0) << "drawn on half the screen only";

  DrawList2D picture = screen();
  picture.image({0, 0, 800, 600}, texture(), {0, 0, 1, 1}, Color::white());
  EXPECT_EQ(picture.openingTint().a, 0);

  DrawList2D later = screen();
  later.rect({10, 10, 50, 50}, Color::white());
  later.rect({0, 0, 800, 600}, Color::rgba(0, 0, 0, 0.4f));
  EXPECT_EQ(later.openingTint().a, 0) << "over other quads: not under the HUD";

  // An empty list has no first quad to look at and must answer with no tint as well.
  EXPECT_EQ(screen().openingTint().a, 0);
}
