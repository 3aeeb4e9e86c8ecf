// Font: a TrueType face (DejaVu Sans by default) with CPU-side metrics —
// measure a string, line height, word wrap — that work headless, and glyphs
// baked on first use into atlas pages (textures) all sizes share, for the
// 2D draw list. Text is UTF-8; a code point the face lacks draws its
// "missing glyph" box, a malformed byte sequence reads as U+FFFD.
//
// Sizes are pixels of the drawable (the draw list's space). Pen positions and
// advances are fractional; drawing snaps each glyph to whole pixels, so the
// measured width of a string is exactly what the draw list lays out.
//
// Ownership: a Font is a shared asset ("font" kind; paths are face names such
// as "DejaVuSans" or "DejaVuSans-Bold", or a .ttf file path).
// Threading: metrics are read-only and safe anywhere; glyph baking (glyph(),
// the draw list's text) is main-thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

namespace engine::render {

// Decodes the code point at `pos` and moves `pos` past it (U+FFFD on bad input).
char32_t nextCodepoint(std::string_view utf8, size_t& pos);

// One line of laid-out text: a byte range of the source and its width.
struct TextLine {
  size_t begin = 0, end = 0;  // bytes of the source; the break (space, newline) is not included
  float width = 0;            // pixels
};

class Font : public Asset {
 public:
  static constexpr std::string_view kKind = "font";
  std::string_view assetKind() const override { return kKind; }

  // A baked glyph of one pixel size. The quad is relative to the pen on the
  // baseline, y down (so `offset.y` is negative for most glyphs).
  struct Glyph {
    Vec2 offset{0};  // top-left of the bitmap from the pen, pixels
    Vec2 size{0};    // bitmap size, pixels (0 for a space)
    Vec4 uv{0};      // u0, v0, u1, v1 in its atlas page
    int page = -1;   // atlas page (-1: nothing to draw)
    float advance = 0;
  };

  // From the bytes of a .ttf file; nullptr (and `error`) when they are not one.
  static std::shared_ptr<Font> fromMemory(std::vector<uint8_t> ttf, std::string& error);
  static std::shared_ptr<Font> fromFile(const std::string& path, std::string& error);
  // DejaVu Sans, loaded once (fonts-dejavu-core). Asserts when it is missing.
  static const std::shared_ptr<Font>& defaultFont();
  // Where a face name such as "DejaVuSans-Bold" is looked for.
  static std::string facePath(std::string_view name);

  // Metrics in pixels at size `px` (the distance from ascender to descender
  // is `px`, like a CSS font size) --------------------------------------------
  float ascent(float px) const;
  float descent(float px) const;     // positive: below the baseline
  float lineHeight(float px) const;  // baseline to baseline
  float advance(char32_t cp, float px) const;
  float kerning(char32_t left, char32_t right, float px) const;
  // The width of the widest line and the height of all lines ('\n' breaks).
  Vec2 measure(std::string_view utf8, float px) const;
  float lineWidth(std::string_view utf8, float px) const;  // one line, newlines ignored
  // Greedy word wrap into lines no wider than `maxWidth` (a word wider than
  // that is broken between characters); '\n' always breaks.
  std::vector<TextLine> wrap(std::string_view utf8, float px, float maxWidth) const;
  // The same into `out` (cleared first; its room is reused: no allocation a frame).
  void wrap(std::string_view utf8, float px, float maxWidth, std::vector<TextLine>& out) const;
  bool hasGlyph(char32_t cp) const;

  // Baking (main thread) ------------------------------------------------------
  // The glyph at integer pixel size round(px), baked on first use.
  const Glyph& glyph(char32_t cp, float px);
  // The atlas pages of every size (grow as glyphs are baked); Glyph::page indexes them.
  const std::vector<std::shared_ptr<Texture>>& pages() const;

  Font();
  ~Font() override;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

 private:
  struct Face;
  struct SizeCache;
  struct Atlas;
  int glyphIndex(char32_t cp) const;
  SizeCache& sizeCache(float px);
  std::unique_ptr<Face> mFace;
  std::unordered_map<int, std::unique_ptr<SizeCache>> mSizes;
  std::unique_ptr<Atlas> mAtlas;
};

}  // namespace engine::render
