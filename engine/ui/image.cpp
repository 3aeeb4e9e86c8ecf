/*
 * Draws a sprite, or a plain white one in its place, into a node's rect, and registers the fields
 * that control it. Drawing multiplies the colours, converts the rect to list space, fits the
 * sprite's shape if asked, then issues at most one draw call chosen by type.
 */
#include "engine/ui/image.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/drawer.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/sprites.hpp"

namespace engine::ui {

namespace {

// The largest rect of the sprite's shape centred in `r`.
render::Rect fitAspect(const render::Rect& r, Vec2 spriteSize) {
  // Guards the divisions below; written as a negated test, it catches NaN sizes too.
  if (!(spriteSize.x > 0 && spriteSize.y > 0) || r.empty()) return r;
  float aspect = spriteSize.x / spriteSize.y;
  float w = r.w, h = r.h;
  // A square sprite in a 200 by 100 rect becomes 100 by 100, moved right by 50.
  if (w / h > aspect)
    w = h * aspect;
  else
    h = w / aspect;
  return {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
}
}  // namespace

void Image::draw(UiDrawer& drawer, const UiNode& node, const Color& tint) const {
  Color c = color * tint;
  if (c.a <= 0) return;
  render::DrawList2D& list = drawer.list();
  render::Rect r = drawer.toList(node.screenRect);
  const render::Sprite* s = sprite ? sprite.get() : nullptr;
  if (s && preserveAspect) r = fitAspect(r, s->size());
  switch (type) {
    case Type::Simple: list.sprite(r, s ? *s : whiteSprite(), c, false); break;
    case Type::Sliced:
      if (s && s->sliced() && s->texture) {
        const float tw = static_cast<float>(s->texture->width());
        const float th = static_cast<float>(s->texture->height());
        float k = drawer.scale() * (pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1);
        // The border goes in twice: as its size on screen, and as a fraction of the texture. With
        // scale 2, a 12 pixel border on a 48 pixel texture gives 24 and 0.25.
        list.nineSlice(r, s->texture, s->uvRect(), s->border * k,
                       {s->border.x / tw, s->border.y / th, s->border.z / tw, s->border.w / th}, c,
                       s->plainMiddle);
      } else {
        list.sprite(r, s ? *s : whiteSprite(), c, false);
      }
      break;
    case Type::Filled: {
      render::Fill fill;
      fill.method = fillMethod;
      // Clamping would let NaN through, so a non-finite amount counts as 0 and draws nothing.
      fill.amount = std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 0.0f;
      fill.origin = fillOrigin;
      fill.clockwise = fillClockwise;
      if (fill.amount > 0) list.filledSprite(r, s ? *s : whiteSprite(), c, fill);
      break;
    }
  }
}

void Image::bind(ClassBuilder<Image>& b) {
  // These numbers must match the order of the enum's values.
  registerEnum<Type>("Image.Type", {{"Simple", 0}, {"Sliced", 1}, {"Filled", 2}});
  registerEnum<FillMethod>("Image.FillMethod",
                           {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});
  b.base<Graphic>()
      .field("sprite", &Image::sprite)
      .field("type", &Image::type)
      .field("fillMethod", &Image::fillMethod)
      .field("fillAmount", &Image::fillAmount)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillClockwise", &Image::fillClockwise)
      .field("preserveAspect", &Image::preserveAspect)
      .field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
}
GH_REGISTER_COMPONENT(Image);

}  // namespace engine::ui
