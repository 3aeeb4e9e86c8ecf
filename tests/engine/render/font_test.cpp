/*
 * Checks the text path from bytes to texels: decoding UTF-8, measuring and wrapping strings, then
 * baking glyphs into atlas pages that are read back on the CPU, with no window opened. Expected
 * widths come from the font's own advance, kerning and lineWidth rather than from fixed numbers,
 * so the tests check that its methods agree with one another. The last test loads a font from its
 * file instead of using the shared accessor, because it judges the total number of pages.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/font.hpp"

using namespace engine;
using namespace engine::render;

namespace {

// The result is dereferenced unchecked, so the default font has to load before any test here can
// run.
Font& dejavu() { return *Font::defaultFont(); }
constexpr float kPx = 20;

}  // namespace

TEST(Utf8, DecodesMultiByteAndReplacesMalformedSequences) {
  struct Case {
    const char* text;
    char32_t first;
    size_t bytes;
  };
  const Case cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA9", U'\u00E9', 2},      // é
      {"\xE2\x80\xA6", U'\u2026', 3},  // …
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\xC0\x80", 0xFFFD, 2},      // overlong NUL
      {"\xFF", 0xFFFD, 1},          // never valid in UTF-8
      {"\xE2\x80", 0xFFFD, 2},      // cut short
      {"\xED\xA0\x80", 0xFFFD, 3},  // a UTF-16 surrogate
  };
  for (const Case& c : cases) {
    // An in-out cursor: nextCodepoint starts reading here and leaves it after the bytes it
    // consumed. Malformed input has to move it too, or a loop over a string would never end.
    size_t pos = 0;
    EXPECT_EQ(nextCodepoint(c.text, pos), c.first) << c.text;
    EXPECT_EQ(pos, c.bytes) << c.text;
  }
}

TEST(Font, MeasureIsTheSumOfAdvancesAndKerning) {
  Font& f = dejavu();
  // Kerning belongs to the pair, so two letters add it once, between their advances.
  const float expected = f.advance('A', kPx) + f.kerning('A', 'V', kPx) + f.advance('V', kPx);
  EXPECT_FLOAT_EQ(f.measure("AV", kPx).x, expected);
  EXPECT_FLOAT_EQ(f.measure("AV", kPx).y, f.lineHeight(kPx));
  EXPECT_FLOAT_EQ(f.measure("", kPx).x, 0);
  // Metrics scale linearly with the size.
  EXPECT_NEAR(f.measure("Objective # 1", 40).x, 2 * f.measure("Objective # 1", kPx).x, 1e-3);
}

TEST(Font, NewlinesStackLinesAndTheWidestWins) {
  Font& f = dejavu();
  const Vec2 m = f.measure("ab\nabcd\n", kPx);
  EXPECT_FLOAT_EQ(m.x, f.lineWidth("abcd", kPx));
  EXPECT_FLOAT_EQ(m.y, 3 * f.lineHeight(kPx));  // the trailing newline opens a third line
}

TEST(Font, WrapBreaksAtSpacesAndKeepsEveryLineWithinTheWidth) {
  Font& f = dejavu();
  const std::string text = "Find the crowbar in the west ward";
  // Taken from the very text expected on line one, so it fits exactly and one more word cannot.
  const float width = f.lineWidth("Find the crowbar", kPx);
  std::vector<TextLine> lines = f.wrap(text, kPx, width);
  ASSERT_EQ(lines.size(), 2u);
  // begin and end are byte offsets, end exclusive. The space at the break belongs to neither line:
  // the first covers bytes 0 to 16, the second starts at 17.
  EXPECT_EQ(text.substr(lines[0].begin, lines[0].end - lines[0].begin), "Find the crowbar");
  EXPECT_EQ(text.substr(lines[1].begin, lines[1].end - lines[1].begin), "in the west ward");
  for (const TextLine& l : lines) {
    EXPECT_LE(l.width, width + 1e-3f);
    EXPECT_FLOAT_EQ(l.width, f.lineWidth(text.substr(l.begin, l.end - l.begin), kPx));
  }
}

TEST(Font, WrapSplitsAWordLongerThanTheLineBetweenCharacters) {
  Font& f = dejavu();
  const std::string word = "Ward\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";  // multi-byte letters at the end
  // Half a pixel of slack keeps float rounding from pushing the third letter out.
  const float width = f.lineWidth("War", kPx) + 0.5f;
  std::vector<TextLine> lines = f.wrap(word, kPx, width);
  ASSERT_GE(lines.size(), 3u);
  size_t covered = 0;
  for (const TextLine& l : lines) {
    // A break inside a word drops nothing, unlike one at a space, so each line must start where
    // the last one ended.
    EXPECT_EQ(l.begin, covered) << "lines follow each other without a gap";
    EXPECT_LE(l.width, width);
    EXPECT_GT(l.end, l.begin) << "every line holds at least one character";
    covered = l.end;
  }
  EXPECT_EQ(covered, word.size()) << "no byte of a multi-byte letter is lost";
}

TEST(Font, ExplicitNewlinesAlwaysBreakAndEmptyLinesSurvive) {
  Font& f = dejavu();
  // The width is far beyond what these letters need, so only the newlines can cause breaks.
  std::vector<TextLine> lines = f.wrap("a\n\nb", kPx, 1000);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].begin, lines[1].end);
  EXPECT_FLOAT_EQ(lines[1].width, 0);
}

TEST(Font, GlyphsBakeIntoAnAtlasHeadless) {
  Font& f = dejavu();
  EXPECT_TRUE(f.hasGlyph(U'\u00E9'));
  EXPECT_TRUE(f.hasGlyph(U'\u0416'));  // Cyrillic Zhe: DejaVu covers it
  const Font::Glyph& g = f.glyph('W', 24);
  // Stops the test here, since a page of -1 would become a huge index into pages() below.
  ASSERT_GE(g.page, 0);
  EXPECT_GT(g.size.x, 0);
  EXPECT_LT(g.offset.y, 0) << "a capital rises above the baseline";
  const Texture& page = *f.pages()[static_cast<size_t>(g.page)];
  // Counts texels more than half covered. uv holds left, top, right and bottom as fractions of the
  // page, so scaling by its size gives texels: 0.25 of a 512 wide page is column 128.
  int covered = 0;
  for (int y = static_cast<int>(g.uv.y * page.height());
       y < static_cast<int>(g.uv.w * page.height()); ++y)
    for (int x = static_cast<int>(g.uv.x * page.width());
         x < static_cast<int>(g.uv.z * page.width()); ++x)
      covered += page.pixel(x, y).a > 128;
  EXPECT_GT(covered, 20);
  EXPECT_EQ(f.glyph(' ', 24).page, -1) << "a space draws nothing";
  // Pages hold coverage alone, a byte a texel, read back as white.
  EXPECT_EQ(page.format(), TextureFormat::Alpha8);
  EXPECT_EQ(page.pixels().size(), static_cast<size_t>(page.width()) * page.height());
  const Rgba8 corner = page.pixel(0, 0);
  EXPECT_EQ(corner, (Rgba8{255, 255, 255, 0})) << "transparent white between glyphs";
}

TEST(Texture, AnAlphaOnlyTextureReadsAndWritesAsWhiteWithThatAlpha) {
  Texture t(3, 2, TextureFormat::Alpha8);
  EXPECT_EQ(t.pixels().size(), 6u);
  t.setPixel(2, 1, {10, 20, 30, 200});
  EXPECT_EQ(t.pixel(2, 1), (Rgba8{255, 255, 255, 200})) << "only the alpha is kept";
  // Texels are stored row by row: (2, 1) in a texture 3 wide is byte 1 * 3 + 2 = 5.
  EXPECT_EQ(t.pixels()[5], 200);
  t.fill({0, 0, 0, 7});
  EXPECT_EQ(t.pixel(0, 0), (Rgba8{255, 255, 255, 7}));
}

// The HUD's dozen sizes of a few glyphs each share a page or two instead of
// a page a size, and no two glyphs of any size overlap in a page.
TEST(Font, EverySizeBakesIntoTheSamePagesWithoutOverlap) {
  std::string error;
  std::shared_ptr<Font> f = Font::fromFile(Font::facePath("DejaVuSans"), error);
  ASSERT_TRUE(f) << error;
  const float sizes[] = {20, 24, 28, 36, 38, 40, 42, 44, 46, 52, 70, 84};
  // Holds addresses across later glyph() calls, so the font must not move a glyph once it is
  // baked. Repeated letters are entered once; otherwise a glyph would be compared with itself and
  // reported as an overlap.
  std::vector<const Font::Glyph*> baked;
  for (float px : sizes)
    for (char c : std::string_view("CAUGHT! Objective cleared 0123456789"))
      if (const Font::Glyph& g = f->glyph(static_cast<char32_t>(c), px);
          g.page >= 0 && std::find(baked.begin(), baked.end(), &g) == baked.end())
        baked.push_back(&g);
  EXPECT_LE(f->pages().size(), 2u);
  for (size_t i = 0; i < baked.size(); ++i)
    for (size_t j = i + 1; j < baked.size(); ++j) {
      // Two rectangles are apart when one ends at or before the other's start on either axis;
      // shared edges are allowed.
      const Vec4 &a = baked[i]->uv, &b = baked[j]->uv;
      const bool apart =
          baked[i]->page != baked[j]->page || a.z <= b.x || b.z <= a.x || a.w <= b.y || b.w <= a.y;
      ASSERT_TRUE(apart) << "glyphs " << i << " and " << j << " overlap";
    }
}
