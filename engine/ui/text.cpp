/*
 * Picks a pixel size for a string and draws it in its node's rect, with the shadow underneath.
 * draw asks drawnSize for the size; with best fit on, that searches whole sizes by calling fits
 * and keeps the answer in mFit, so an unchanged label is not measured again each frame.
 */
#include "engine/ui/text.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/drawer.hpp"
#include "engine/ui/layout.hpp"

namespace engine::ui {

render::Font& Text::fontOrDefault() const { return font ? *font : *render::Font::defaultFont(); }

bool Text::fits(float px, Vec2 box) const {
  const render::Font& f = fontOrDefault();
  if (!wrap) {
    Vec2 size = f.measure(text, px);
    return size.x <= box.x && size.y <= box.y;
  }
  // Wrapped text fits when its widest line and the height of all its lines together stay within
  // the box.
  auto lines = f.wrap(text, px, box.x);
  float width = 0;
  for (const auto& l : lines) width = std::max(width, l.width);
  return width <= box.x && static_cast<float>(lines.size()) * f.lineHeight(px) <= box.y;
}

float Text::drawnSize(Vec2 box, float scale) const {
  // A negative fontSize becomes 0, which draw then skips.
  if (!bestFit) return std::max(fontSize, 0.0f) * scale;
  const render::Font* f = &fontOrDefault();
  // The key holds each input of the search. A new property that affects fits must be added here
  // and to mFit, or a stale size is returned.
  if (mFit.text == text && mFit.box == box && mFit.scale == scale && mFit.minSize == minSize &&
      mFit.maxSize == maxSize && mFit.wrap == wrap && mFit.font == f)
    return mFit.px;
  // Whole pixel sizes: glyphs are baked per integer size anyway.
  int lo = static_cast<int>(std::ceil(std::max(1.0f, std::min(minSize, maxSize) * scale)));
  // Sizes 20 to 80 at scale 1.5 search 30 to 120 pixels.
  int hi = static_cast<int>(std::floor(std::max(minSize, maxSize) * scale));
  // Stays the answer when no size fits or the range holds no whole number: 20 to 20 at scale 1.03
  // gives lo 21 and hi 20.
  int best = lo;
  // Binary search, which counts on smaller sizes fitting whenever a larger one does. From 20 to 80
  // it tries 50, then 65 if that fits or 34 if not.
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (fits(static_cast<float>(mid), box)) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  mFit = {text, box, scale, minSize, maxSize, wrap, f, static_cast<float>(best)};
  return mFit.px;
}

void Text::draw(UiDrawer& drawer, const UiNode& node, const Color& tint) const {
  Color c = color * tint;
  if (c.a <= 0 || text.empty()) return;
  render::Rect box = drawer.toList(node.screenRect);
  float px = drawnSize({box.w, box.h}, drawer.scale());
  if (!(px >= 1)) return;
  // Alignments run row by row, three to a row: MiddleRight is 5, so 5 % 3 = 2 is the column and 5
  // / 3 = 1 the row. Reordering the enum would break this.
  auto a = static_cast<int>(alignment);
  auto h = static_cast<render::TextAlign>(a % 3);
  auto v = static_cast<render::TextVAlign>(a / 3);
  render::Font& f = fontOrDefault();
  if (shadow) {
    // Six percent of the size, at least one pixel: 40 pixels gives 2.4, rounded to 2.
    float off = std::max(1.0f, std::round(px * 0.06f));
    Color sc = shadowColor;
    // The shadow keeps its own colour but fades with the tint.
    sc.a *= tint.a;
    render::Rect moved{box.x + off, box.y + off, box.w, box.h};
    drawer.list().textBox(f, px, moved, text, sc, h, v, wrap);
  }
  drawer.list().textBox(f, px, box, text, c, h, v, wrap);
}

void Text::bind(ClassBuilder<Text>& b) {
  registerEnum<Alignment>("Text.Alignment", {{"UpperLeft", 0},
                                             {"UpperCenter", 1},
                                             {"UpperRight", 2},
                                             {"MiddleLeft", 3},
                                             {"MiddleCenter", 4},
                                             {"MiddleRight", 5},
                                             {"LowerLeft", 6},
                                             {"LowerCenter", 7},
                                             {"LowerRight", 8}});
  b.base<Graphic>()
      .field("text", &Text::text)
      .field("font", &Text::font)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment)
      .field("wrap", &Text::wrap)
      .field("bestFit", &Text::bestFit)
      .field("minSize", &Text::minSize)
      .field("maxSize", &Text::maxSize)
      .field("shadow", &Text::shadow)
      .field("shadowColor", &Text::shadowColor);
}
GH_REGISTER_COMPONENT(Text);

}  // namespace engine::ui
