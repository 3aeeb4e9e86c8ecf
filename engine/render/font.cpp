/*
 * Turns UTF-8 text into measured lines and baked glyphs, reading a TrueType face through
 * stb_truetype. Loading fills the Face; the metrics scale its font units to pixels, and measure()
 * and wrap() rest on lineWidth(), which sums advances and kerning. glyph() is the part that bakes:
 * it looks in the cache of the rounded size and, on a miss, rasterises into the last page of the
 * atlas the sizes share. The metrics read the Face unchecked, so a usable Font comes from
 * fromMemory() or fromFile(), not from the bare constructor.
 */
#include "engine/render/font.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#include "engine/core/log.hpp"

namespace engine::render {

// The caller keeps pos below s.size(), as the first byte is read unchecked. pos moves by at least
// one byte, so a loop over malformed text still ends. E2 82 AC builds up as 0x02, 0x82, then
// 0x20AC.
char32_t nextCodepoint(std::string_view s, size_t& pos) {
  constexpr char32_t kBad = 0xFFFD;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = byte(pos++);
  if (c < 0x80) return c;
  int extra = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0)
    extra = 1, cp = c & 0x1F;
  else if ((c & 0xF0) == 0xE0)
    extra = 2, cp = c & 0x0F;
  else if ((c & 0xF8) == 0xF0)
    extra = 3, cp = c & 0x07;
  else
    return kBad;
  for (int i = 0; i < extra; ++i) {
    // The offending byte is left unread, so a character that follows a cut-off sequence is still
    // decoded on its own.
    if (pos >= s.size() || (byte(pos) & 0xC0) != 0x80) return kBad;
    cp = (cp << 6) | (byte(pos++) & 0x3F);
  }
  // Smallest value that needs 1, 2 or 3 extra bytes: an overlong form such as C0 80 (value 0,
  // below 0x80) is refused, as are surrogates and values past 0x10FFFF.
  static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kBad;
  return cp;
}

struct Font::Face {
  // info points into these bytes, so they must stay in place and unchanged for as long as the face
  // is used.
  std::vector<uint8_t> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;  // font units
  float unitsPerPixelHeight = 1;             // scale for px = 1
};

// One pixel size: the glyphs baked at it.
struct Font::SizeCache {
  int px = 0;
  std::unordered_map<char32_t, Glyph> glyphs;
};

// The pages every size bakes into, 512 x 512 with a shelf packer: a page a
// size would leave most of each page empty (the HUD alone uses a dozen
// sizes of a few glyphs each). Coverage alone (Alpha8): 256 KB a page on
// each side of the GL, where white RGBA took a megabyte.
struct Font::Atlas {
  static constexpr int kPage = 512;
  std::vector<std::shared_ptr<Texture>> pages;
  // Where the next glyph goes in the last page, and the tallest glyph of the current shelf;
  // starting at 1 leaves a texel free at the page's edge.
  int shelfX = 1, shelfY = 1, shelfH = 0;
};

Font::Font() : mAtlas(std::make_unique<Atlas>()) {}
// Defined here because the unique_ptrs can only delete Face, SizeCache and Atlas where those types
// are complete.
Font::~Font() = default;

std::shared_ptr<Font> Font::fromMemory(std::vector<uint8_t> ttf, std::string& error) {
  auto font = std::make_shared<Font>();
  font->mFace = std::make_unique<Face>();
  Face& f = *font->mFace;
  f.data = std::move(ttf);
  const int offset = f.data.empty() ? -1 : stbtt_GetFontOffsetForIndex(f.data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&f.info, f.data.data(), offset)) {
    error = "expected a TrueType font";
    return nullptr;
  }
  stbtt_GetFontVMetrics(&f.info, &f.ascent, &f.descent, &f.lineGap);
  f.unitsPerPixelHeight = stbtt_ScaleForPixelHeight(&f.info, 1.0f);
  return font;
}

std::shared_ptr<Font> Font::fromFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open font file " + path;
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  auto font = fromMemory(std::move(bytes), error);
  if (!font) error = path + ": " + error;
  return font;
}

std::string Font::facePath(std::string_view name) {
  if (name.ends_with(".ttf")) return std::string(name);
  const char* dir = std::getenv("GRINHOUSE_FONT_DIR");
  return std::string(dir ? dir : "/usr/share/fonts/truetype/dejavu") + "/" + std::string(name) +
         ".ttf";
}

const std::shared_ptr<Font>& Font::defaultFont() {
  // Runs once. Where asserts are compiled out, a failed load leaves a null pointer that later
  // calls return too.
  static const std::shared_ptr<Font> font = [] {
    std::string error;
    auto f = fromFile(facePath("DejaVuSans"), error);
    assert(f && "DejaVu Sans is missing: install fonts-dejavu-core (scripts/deps.txt)");
    if (f) f->setPath("DejaVuSans");
    return f;
  }();
  return font;
}

int Font::glyphIndex(char32_t cp) const {
  return stbtt_FindGlyphIndex(&mFace->info, static_cast<int>(cp));
}

bool Font::hasGlyph(char32_t cp) const { return glyphIndex(cp) != 0; }

// With ascent 1900 and descent -500 the scale for one pixel is 1/2400, so at px 24 the ascent is
// 19 and the descent 5.
float Font::ascent(float px) const { return mFace->ascent * mFace->unitsPerPixelHeight * px; }
float Font::descent(float px) const { return -mFace->descent * mFace->unitsPerPixelHeight * px; }
float Font::lineHeight(float px) const {
  return (mFace->ascent - mFace->descent + mFace->lineGap) * mFace->unitsPerPixelHeight * px;
}

float Font::advance(char32_t cp, float px) const {
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&mFace->info, glyphIndex(cp), &adv, &lsb);
  return adv * mFace->unitsPerPixelHeight * px;
}

float Font::kerning(char32_t a, char32_t b, float px) const {
  return stbtt_GetGlyphKernAdvance(&mFace->info, glyphIndex(a), glyphIndex(b)) *
         mFace->unitsPerPixelHeight * px;
}

float Font::lineWidth(std::string_view s, float px) const {
  float w = 0;
  char32_t prev = 0;
  for (size_t i = 0; i < s.size();) {
    char32_t cp = nextCodepoint(s, i);
    if (cp == '\n' || cp == '\r') continue;
    if (prev) w += kerning(prev, cp, px);
    w += advance(cp, px);
    prev = cp;
  }
  return w;
}

Vec2 Font::measure(std::string_view s, float px) const {
  float widest = 0;
  int lines = 1;
  size_t start = 0;
  // Runs one past the end so the last line is measured too; empty text counts as one line.
  // Scanning bytes works because no multi-byte UTF-8 sequence contains the newline byte.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '\n') {
      widest = std::max(widest, lineWidth(s.substr(start, i - start), px));
      if (i < s.size()) ++lines;
      start = i + 1;
    }
  }
  return {widest, static_cast<float>(lines) * lineHeight(px)};
}

std::vector<TextLine> Font::wrap(std::string_view s, float px, float maxWidth) const {
  std::vector<TextLine> out;
  wrap(s, px, maxWidth, out);
  return out;
}

// Each paragraph grows a line token by token: lineStart to lineEnd is what fits so far, and i is
// where the next token is read. With room for four equal characters, "ab cd" takes "ab", finds "ab
// cd" too wide, pushes bytes 0 to 2 and restarts at byte 3.
void Font::wrap(std::string_view s, float px, float maxWidth, std::vector<TextLine>& out) const {
  out.clear();
  auto push = [&](size_t b, size_t e) {
    while (e > b && s[e - 1] == ' ') --e;  // trailing spaces take no room
    out.push_back({b, e, lineWidth(s.substr(b, e - b), px)});
  };
  size_t para = 0;
  while (true) {
    const size_t nl = s.find('\n', para);
    const size_t paraEnd = nl == std::string_view::npos ? s.size() : nl;
    size_t lineStart = para, lineEnd = para, i = para;
    // Tells an empty paragraph from one that already pushed a line, so a blank line, or the one
    // after a final newline, still gets its entry.
    const size_t linesBefore = out.size();
    while (i < paraEnd) {
      // The next token: spaces, then a word.
      size_t tokenEnd = i;
      while (tokenEnd < paraEnd && s[tokenEnd] == ' ') ++tokenEnd;
      while (tokenEnd < paraEnd && s[tokenEnd] != ' ') ++tokenEnd;
      if (lineWidth(s.substr(lineStart, tokenEnd - lineStart), px) <= maxWidth) {
        lineEnd = i = tokenEnd;
      } else if (lineEnd > lineStart) {
        push(lineStart, lineEnd);
        lineStart = lineEnd;
        while (lineStart < paraEnd && s[lineStart] == ' ') ++lineStart;
        lineEnd = i = lineStart;
      } else {
        // One word wider than the line: as many code points as fit (at least one).
        size_t cut = lineStart, next = lineStart;
        // Taken without measuring: even at a maxWidth of 0 each pass uses up a code point, so the
        // loop ends.
        nextCodepoint(s, next);
        cut = next;
        while (next < tokenEnd) {
          size_t probe = next;
          nextCodepoint(s, probe);
          if (lineWidth(s.substr(lineStart, probe - lineStart), px) > maxWidth) break;
          cut = next = probe;
        }
        push(lineStart, cut);
        lineStart = lineEnd = i = cut;
      }
    }
    // Spaces left after a wrap do not make a line of their own.
    if (lineStart < paraEnd || out.size() == linesBefore)
      push(lineStart, std::max(lineEnd, lineStart));
    if (nl == std::string_view::npos) break;
    para = nl + 1;
  }
}

Font::SizeCache& Font::sizeCache(float px) {
  // Whole sizes keep the number of caches down: 23.6 and 24.2 both use 24. Sizes outside 1 to 512
  // are clamped.
  const int size = std::clamp(static_cast<int>(std::lround(px)), 1, 512);
  auto& slot = mSizes[size];
  if (!slot) {
    slot = std::make_unique<SizeCache>();
    slot->px = size;
  }
  return *slot;
}

const std::vector<std::shared_ptr<Texture>>& Font::pages() const { return mAtlas->pages; }

// The reference stays valid while more glyphs are baked, as unordered_map does not move its
// elements when it grows.
const Font::Glyph& Font::glyph(char32_t cp, float px) {
  SizeCache& sc = sizeCache(px);
  if (auto it = sc.glyphs.find(cp); it != sc.glyphs.end()) return it->second;

  const float scale = mFace->unitsPerPixelHeight * static_cast<float>(sc.px);
  const int index = glyphIndex(cp);
  Glyph g;
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&mFace->info, index, &adv, &lsb);
  g.advance = adv * scale;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&mFace->info, index, scale, scale, &x0, &y0, &x1, &y1);
  const int w = x1 - x0, h = y1 - y0;
  Atlas& at = *mAtlas;
  // A glyph with no ink, such as a space, or one too big for a page skips the atlas; it is cached
  // with page -1 and its advance.
  if (w > 0 && h > 0 && w < Atlas::kPage - 2 && h < Atlas::kPage - 2) {
    // Shelf packing with a pixel of air round each glyph (linear filtering).
    if (at.pages.empty() || at.shelfX + w + 1 > Atlas::kPage) {
      // At shelfX 500 a glyph 12 wide needs 513 texels, so a new shelf opens below the tallest
      // glyph of this one.
      at.shelfX = 1;
      at.shelfY += at.shelfH + 1;
      at.shelfH = 0;
    }
    // Tested after the shelf change, which may have run off the bottom. Earlier pages are not
    // filled further.
    if (at.pages.empty() || at.shelfY + h + 1 > Atlas::kPage) {
      auto page = std::make_shared<Texture>(Atlas::kPage, Atlas::kPage, TextureFormat::Alpha8);
      page->filter = TextureFilter::Linear;
      page->wrap = TextureWrap::Clamp;
      page->mipmaps = false;
      page->setPath(fmt::format("{}#{}", path(), at.pages.size()));
      // White with coverage in alpha, so text tints like any image.
      at.pages.push_back(std::move(page));
      at.shelfX = at.shelfY = 1;
      at.shelfH = 0;
    }
    Texture& page = *at.pages.back();
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * h);
    stbtt_MakeGlyphBitmap(&mFace->info, coverage.data(), w, h, w, scale, scale, index);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        page.pixels()[(static_cast<size_t>(at.shelfY + y) * Atlas::kPage) + at.shelfX + x] =
            coverage[static_cast<size_t>(y) * w + x];
    page.touch();
    const float inv = 1.0f / Atlas::kPage;
    g.offset = {static_cast<float>(x0), static_cast<float>(y0)};
    g.size = {static_cast<float>(w), static_cast<float>(h)};
    g.uv = {at.shelfX * inv, at.shelfY * inv, (at.shelfX + w) * inv, (at.shelfY + h) * inv};
    g.page = static_cast<int>(at.pages.size()) - 1;
    at.shelfX += w + 1;
    at.shelfH = std::max(at.shelfH, h);
  }
  return sc.glyphs.emplace(cp, g).first->second;
}

namespace {
// Exists for its initialiser, which registers the font loader during static initialisation; a
// failed load hands back a null font with its error.
const bool kFontLoader = [] {
  AssetLibrary::registerKind(std::string(Font::kKind), [](AssetLibrary&, std::string_view path) {
    std::string error;
    std::shared_ptr<Font> f = Font::fromFile(Font::facePath(path), error);
    return AssetLoad{f, error};
  });
  return true;
}();
}  // namespace

}  // namespace engine::render
