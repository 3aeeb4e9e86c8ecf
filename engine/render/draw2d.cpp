/*
 * Collects a frame's 2D drawing as one vertex list, one index list and a run of commands, each a
 * texture, a clip and a range of indices. Shapes, sprites and text end in addQuad() or polygon(),
 * after keep() has held the texture and use() has picked the command to extend. Commands stay in
 * call order, so later shapes lie over earlier ones, and neighbours with equal texture and clip
 * share a command. clear() starts the next list, once every pushClip() has been popped.
 */
#include "engine/render/draw2d.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine::render {

// Rectangles that don't meet give zero size, not negative: spans 0..10 and 20..30 give x 20, width
// 0.
Rect Rect::intersect(const Rect& o) const {
  const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  const float x1 = std::min(right(), o.right()), y1 = std::min(bottom(), o.bottom());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void DrawList2D::setScreenSize(Vec2 size) { mScreen = glm::max(size, Vec2(0)); }

void DrawList2D::clear() {
  mVertices.clear();
  mIndices.clear();
  mCommands.clear();
  // The commands hold bare texture pointers and mKeep their owners, so both are emptied together.
  mKeep.clear();
  mOpensPlain = false;
  assert(mClips.empty() && "DrawList2D: a pushClip() has no popClip() this frame");
  mClips.clear();
}

// Cut by the clip already in force, so a nested clip can narrow the drawing area but not widen it.
void DrawList2D::pushClip(const Rect& r) { mClips.push_back(currentClip().intersect(r)); }

void DrawList2D::popClip() {
  assert(!mClips.empty() && "DrawList2D::popClip() without a pushClip()");
  if (!mClips.empty()) mClips.pop_back();
}

Rect DrawList2D::currentClip() const {
  return mClips.empty() ? Rect{0, 0, mScreen.x, mScreen.y} : mClips.back();
}

void DrawList2D::use(const Texture* texture) {
  const Rect clip = currentClip();
  if (!mCommands.empty() && mCommands.back().texture == texture && mCommands.back().clip == clip)
    return;
  // Starts empty at the end of the index list; whoever appends indices must raise indexCount, or
  // they are not part of the command.
  mCommands.push_back({texture, clip, static_cast<uint32_t>(mIndices.size()), 0});
}

void DrawList2D::keep(const std::shared_ptr<Texture>& texture) {
  // Compares with the last entry alone: textures used A, B, A are held three times, which costs a
  // little room and nothing else.
  if (mKeep.empty() || mKeep.back() != texture) mKeep.push_back(texture);
}

// Needs a use() first, as it extends the last command. `uv` is left, top, right, bottom; with 4
// vertices present the indices are 4 5 6, 4 6 7.
void DrawList2D::addQuad(Vec2 p0, Vec2 p1, Vec4 uv, Rgba8 c) {
  const auto base = static_cast<uint32_t>(mVertices.size());
  mVertices.push_back({p0, {uv.x, uv.y}, c});
  mVertices.push_back({{p1.x, p0.y}, {uv.z, uv.y}, c});
  mVertices.push_back({p1, {uv.z, uv.w}, c});
  mVertices.push_back({{p0.x, p1.y}, {uv.x, uv.w}, c});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mIndices.push_back(base + i);
  mCommands.back().indexCount += 6;
}

// The colour of the list's first quad when it is plain and covers the whole screen, else all
// zeros. Its alpha is returned as it is, so a translucent cover counts too.
Rgba8 DrawList2D::openingTint() const {
  const Rgba8 none{0, 0, 0, 0};
  if (mCommands.empty() || mIndices.size() < 6) return none;
  const DrawCmd2D& first = mCommands.front();
  if ((first.texture != Texture::white().get() && !mOpensPlain) || first.firstIndex != 0 ||
      first.indexCount < 6)
    return none;
  const Rect& clip = first.clip;
  // A clip smaller than the screen would cut the quad short of the edges, whatever its corners
  // say.
  if (clip.x > 0 || clip.y > 0 || clip.right() < mScreen.x || clip.bottom() < mScreen.y)
    return none;
  // As addQuad lays a quad out: corners 0 1 2 3 clockwise from the top left.
  const uint32_t b = mIndices[0];
  // A four-point polygon() writes this same index pattern, so the corner tests below are what turn
  // away a skewed or rotated one.
  const uint32_t quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
  if (!std::equal(quad, quad + 6, mIndices.begin()) || b + 3 >= mVertices.size()) return none;
  const Vertex2D* v = &mVertices[b];
  for (int i = 1; i < 4; ++i)
    if (!(v[i].color == v[0].color)) return none;
  const bool covers = v[0].pos.x <= 0 && v[0].pos.y <= 0 && v[2].pos.x >= mScreen.x &&
                      v[2].pos.y >= mScreen.y && v[1].pos.x == v[2].pos.x &&
                      v[1].pos.y == v[0].pos.y && v[3].pos.x == v[0].pos.x &&
                      v[3].pos.y == v[2].pos.y;
  return covers ? v[0].color : none;
}

void DrawList2D::rect(const Rect& r, const Color& color) {
  image(r, Texture::white(), {0, 0, 1, 1}, color);
}

void DrawList2D::image(const Rect& r, const std::shared_ptr<Texture>& texture, Vec4 uv,
                       const Color& tint) {
  if (r.empty() || tint.a <= 0) return;
  const std::shared_ptr<Texture>& t = texture ? texture : Texture::white();
  keep(t);
  use(t.get());
  addQuad({r.x, r.y}, {r.right(), r.bottom()}, uv, toRgba8(tint));
}

void DrawList2D::sprite(const Rect& r, const Sprite& s, const Color& tint, bool sliced) {
  if (sliced && s.sliced() && s.texture) {
    const Vec4 uv = s.uvRect();
    // Borders are in texels, and nineSlice() also wants them as a share of the texture: 8 texels
    // of 64 are 0.125.
    const float tw = static_cast<float>(s.texture->width()),
                th = static_cast<float>(s.texture->height());
    nineSlice(r, s.texture, uv, s.border,
              {s.border.x / tw, s.border.y / th, s.border.z / tw, s.border.w / th}, tint,
              s.plainMiddle);
    return;
  }
  // Read before image() appends; the index test afterwards tells whether image() drew anything or
  // returned early.
  const bool opening = mIndices.empty();
  image(r, s.texture, s.uvRect(), tint);
  // The UI's plain colours come from its atlas's white patch, not from the
  // white texture: the opening quad of one is as plain.
  if (opening && s.plain && !mIndices.empty()) mOpensPlain = true;
}

void DrawList2D::nineSlice(const Rect& r, const std::shared_ptr<Texture>& texture, Vec4 uv, Vec4 b,
                           Vec4 ub, const Color& tint, bool plainMiddle) {
  if (r.empty() || tint.a <= 0) return;
  // Borders wider than the rectangle shrink evenly so the corners meet.
  const float sx = (b.x + b.z) > r.w ? r.w / (b.x + b.z) : 1.0f;
  // Borders of 10 and 30 in a length of 20 scale by 0.5 to 5 and 15, meeting at 5. Texture
  // coordinates keep the full border, so its art is squeezed, not cropped.
  const float sy = (b.y + b.w) > r.h ? r.h / (b.y + b.w) : 1.0f;
  const float xs[4] = {r.x, r.x + b.x * sx, r.right() - b.z * sx, r.right()};
  const float ys[4] = {r.y, r.y + b.y * sy, r.bottom() - b.w * sy, r.bottom()};
  const float us[4] = {uv.x, uv.x + ub.x, uv.z - ub.z, uv.z};
  const float vs[4] = {uv.y, uv.y + ub.y, uv.w - ub.w, uv.w};
  const std::shared_ptr<Texture>& t = texture ? texture : Texture::white();
  keep(t);
  use(t.get());
  const Rgba8 c = toRgba8(tint);
  // Shown at no less than this share of its texels, a plain middle samples
  // only the white of the sprite's two finest mip levels.
  const float tw = static_cast<float>(t->width()), th = static_cast<float>(t->height());
  const bool white = plainMiddle && t != Texture::white() &&
                     xs[2] - xs[1] >= Sprite::kPlainMiddleScale * (us[2] - us[1]) * tw &&
                     ys[2] - ys[1] >= Sprite::kPlainMiddleScale * (vs[2] - vs[1]) * th;
  // Slices of no width or height are skipped. Leaving the white middle out of this loop keeps the
  // border slices in one command; drawn in turn, it would split them in two.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j] && !(white && i == 1 && j == 1))
        addQuad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j], us[i + 1], vs[j + 1]}, c);
  // Last: the slices meet edge to edge, so their order changes no pixel.
  if (white && xs[2] > xs[1] && ys[2] > ys[1]) {
    keep(Texture::white());
    use(Texture::white().get());
    addQuad({xs[1], ys[1]}, {xs[2], ys[2]}, {0, 0, 1, 1}, c);
  }
}

void DrawList2D::quad(const Vec2 (&p)[4], const Vec2 (&uv)[4],
                      const std::shared_ptr<Texture>& texture, const Color& tint) {
  polygon(p, uv, texture, tint);
}

void DrawList2D::polygon(std::span<const Vec2> points, std::span<const Vec2> uvs,
                         const std::shared_ptr<Texture>& texture, const Color& tint) {
  assert(points.size() == uvs.size() && "DrawList2D::polygon needs one uv per point");
  if (points.size() < 3 || tint.a <= 0) return;
  const std::shared_ptr<Texture>& t = texture ? texture : Texture::white();
  keep(t);
  use(t.get());
  const Rgba8 c = toRgba8(tint);
  const auto base = static_cast<uint32_t>(mVertices.size());
  for (size_t i = 0; i < points.size(); ++i) mVertices.push_back({points[i], uvs[i], c});
  // A fan from point 0: five points make three triangles. The outline must be convex, or at least
  // wholly visible from that point, or triangles spill outside it.
  for (uint32_t i = 1; i + 1 < points.size(); ++i) {
    mIndices.push_back(base);
    mIndices.push_back(base + i);
    mIndices.push_back(base + i + 1);
    mCommands.back().indexCount += 3;
  }
}

void DrawList2D::filledSprite(const Rect& r, const Sprite& s, const Color& tint, const Fill& f) {
  const float amount = clamp01(f.amount);
  if (amount <= 0 || r.empty()) return;
  const Vec4 uv = s.uvRect();
  if (amount >= 1) {
    sprite(r, s, tint);
    return;
  }
  if (f.method == FillMethod::Horizontal) {
    // Position and texture shrink by the same share, so the picture is cropped, not squashed: 0.25
    // of a width of 200 shows 50 pixels and a quarter of the texture span.
    const float w = r.w * amount, du = (uv.z - uv.x) * amount;
    if (f.origin == 1)
      image({r.right() - w, r.y, w, r.h}, s.texture, {uv.z - du, uv.y, uv.z, uv.w}, tint);
    else
      image({r.x, r.y, w, r.h}, s.texture, {uv.x, uv.y, uv.x + du, uv.w}, tint);
    return;
  }
  if (f.method == FillMethod::Vertical) {
    const float h = r.h * amount, dv = (uv.w - uv.y) * amount;
    if (f.origin == 1)  // from the top
      image({r.x, r.y, r.w, h}, s.texture, {uv.x, uv.y, uv.z, uv.y + dv}, tint);
    else
      image({r.x, r.bottom() - h, r.w, h}, s.texture, {uv.x, uv.w - dv, uv.z, uv.w}, tint);
    return;
  }
  // Radial: a fan from the centre through the rectangle's edge, from the
  // start edge's midpoint round by amount * 360 degrees. Screen y points
  // down, so a growing angle turns clockwise on screen.
  static constexpr float kStart[4] = {90, 0, -90, 180};  // bottom, right, top, left
  const float start = kStart[std::clamp(f.origin, 0, 3)] * kDegToRad;
  // Origin 0 with amount 0.25 clockwise runs from 90 to 180 degrees, from the bottom's middle to
  // the left's.
  const float sweep = amount * 2 * kPi * (f.clockwise ? 1.0f : -1.0f);
  const Vec2 c{r.x + r.w / 2, r.y + r.h / 2}, h{r.w / 2, r.h / 2};
  // Distance from the centre to the vertical and horizontal sides along the angle; the nearer one
  // is hit first. The 1e30 stands for a side the ray runs parallel to.
  auto edge = [&](float a) {
    const Vec2 d{std::cos(a), std::sin(a)};
    const float tx = std::abs(d.x) > 1e-6f ? h.x / std::abs(d.x) : 1e30f;
    const float ty = std::abs(d.y) > 1e-6f ? h.y / std::abs(d.y) : 1e30f;
    return c + d * std::min(tx, ty);
  };
  // At most the start, the 20 corner angles below and the end: fixed room, no allocation.
  float angles[22];
  int n = 0;
  angles[n++] = start;
  // Corners inside the sweep, in sweep order.
  const float corner = std::atan2(h.y, h.x);
  float corners[20];
  int m = 0;
  // The start lies in -90..180 degrees and the sweep reaches a full turn either way, so -450..540
  // must be covered. Two extra turns of each corner on both sides do that.
  for (float base : {corner, kPi - corner, kPi + corner, 2 * kPi - corner})
    for (int k = -2; k <= 2; ++k) corners[m++] = base + 2 * kPi * static_cast<float>(k);
  std::sort(corners, corners + m);
  if (sweep > 0) {
    // Without the corners the fan would cut straight across them. A square swept from 90 to 180
    // picks up 135, giving two triangles. Strict comparisons keep a corner at either end from
    // being added twice.
    for (int i = 0; i < m; ++i)
      if (corners[i] > start && corners[i] < start + sweep) angles[n++] = corners[i];
  } else {
    for (int i = m - 1; i >= 0; --i)
      if (corners[i] < start && corners[i] > start + sweep) angles[n++] = corners[i];
  }
  angles[n++] = start + sweep;
  Vec2 pts[23], uvs[23];
  pts[0] = c;
  for (int i = 0; i < n; ++i) pts[i + 1] = edge(angles[i]);
  // Texture coordinates follow from each point's place in the rectangle, so the picture stays
  // still while the sweep uncovers it.
  for (int i = 0; i <= n; ++i)
    uvs[i] = {uv.x + (uv.z - uv.x) * (pts[i].x - r.x) / r.w,
              uv.y + (uv.w - uv.y) * (pts[i].y - r.y) / r.h};
  const auto count = static_cast<size_t>(n) + 1;
  polygon({pts, count}, {uvs, count}, s.texture, tint);
}

// Returns the widest line's width. A fully transparent colour draws nothing but still measures.
float DrawList2D::text(Font& font, float px, Vec2 topLeft, std::string_view s, const Color& color) {
  const Rgba8 c = toRgba8(color);
  const float baseline0 = topLeft.y + font.ascent(px);
  Vec2 pen{topLeft.x, baseline0};
  float widest = 0;
  char32_t prev = 0;
  for (size_t i = 0; i < s.size();) {
    const char32_t cp = nextCodepoint(s, i);
    if (cp == '\n') {
      widest = std::max(widest, pen.x - topLeft.x);
      pen = {topLeft.x, pen.y + font.lineHeight(px)};
      // No kerning between the last letter of one line and the first of the next.
      prev = 0;
      continue;
    }
    if (cp == '\r') continue;
    if (prev) pen.x += font.kerning(prev, cp, px);
    const Font::Glyph& g = font.glyph(cp, px);
    if (g.page >= 0 && color.a > 0) {
      const std::shared_ptr<Texture>& page = font.pages()[static_cast<size_t>(g.page)];
      keep(page);
      use(page.get());
      // The glyph lands on a whole pixel while the pen keeps its fraction, so rounding doesn't add
      // up: pen 10.4 draws at 10, and after an advance of 7.3 at 18.
      const Vec2 p0{std::round(pen.x) + g.offset.x, std::round(pen.y) + g.offset.y};
      addQuad(p0, p0 + g.size, g.uv, c);
    }
    // Metrics advance in the asked size; the baked size is its rounding.
    pen.x += font.advance(cp, px);
    prev = cp;
  }
  return std::max(widest, pen.x - topLeft.x);
}

float DrawList2D::textBox(Font& font, float px, const Rect& box, std::string_view s,
                          const Color& color, TextAlign align, TextVAlign valign, bool wrap) {
  // A member reused between calls to save allocating; text() below must leave it alone while the
  // loop reads it.
  std::vector<TextLine>& lines = mLines;
  lines.clear();
  if (wrap) {
    font.wrap(s, px, box.w, lines);
  } else {
    size_t start = 0;
    // Runs one past the end to close the last line, so an empty string counts as one line and a
    // trailing newline adds an empty one.
    for (size_t i = 0; i <= s.size(); ++i)
      if (i == s.size() || s[i] == '\n') {
        lines.push_back({start, i, font.lineWidth(s.substr(start, i - start), px)});
        start = i + 1;
      }
  }
  const float lh = font.lineHeight(px);
  const float height = lh * static_cast<float>(lines.size());
  float y = box.y;
  // Text taller than the box isn't clipped: 50 in a box of 20 starts 15 above it when centred, 30
  // when set to the bottom.
  if (valign == TextVAlign::Middle) y += (box.h - height) / 2;
  if (valign == TextVAlign::Bottom) y += box.h - height;
  for (const TextLine& l : lines) {
    float x = box.x;
    if (align == TextAlign::Center) x += (box.w - l.width) / 2;
    if (align == TextAlign::Right) x += box.w - l.width;
    text(font, px, {x, y}, s.substr(l.begin, l.end - l.begin), color);
    y += lh;
  }
  return height;
}

}  // namespace engine::render
