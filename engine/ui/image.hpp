// Image: a sprite (or, without one, a plain rectangle of its colour) in its
// RectTransform's rect, tinted by `color`. Simple stretches the sprite,
// Sliced keeps the sprite's 9-slice corners at their size (times the canvas
// scale), Filled shows `fillAmount` of it — horizontally, vertically or as a
// clock sweep — for progress bars, stamina rings and countdowns. `color`,
// `fillAmount` and `sprite` are registered fields, so animations drive them.
#pragma once

#include "engine/render/draw2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/graphic.hpp"

namespace engine::ui {

class Image : public Graphic {
 public:
  enum class Type : uint8_t { Simple, Sliced, Filled };
  using FillMethod = render::FillMethod;

  AssetRef<render::Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: the edge
  // the sweep starts from, 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;        // fit the sprite's shape inside the rect
  float pixelsPerUnitMultiplier = 1;  // Sliced: corner size on screen per sprite pixel

  void draw(UiDrawer& drawer, const UiNode& node, const Color& tint) const override;
  static void bind(ClassBuilder<Image>& b);
};

}  // namespace engine::ui
