// Text: a string in its RectTransform's rect — size in canvas units (so it
// scales with the canvas), colour, one of nine alignments, word wrap, and
// best fit (the largest size from minSize to maxSize at which it fits the
// rect). DejaVu Sans unless a font is named. A drop shadow keeps a label
// readable over the 3D view.
//
// Labels take no pointers by default (raycastTarget false): a caption over the
// look area must not swallow the thumb.
#pragma once

#include <string>

#include "engine/render/font.hpp"
#include "engine/ui/graphic.hpp"

namespace engine::ui {

class Text : public Graphic {
 public:
  enum class Alignment : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
  };

  std::string text;
  AssetRef<render::Font> font;  // empty: DejaVu Sans
  float fontSize = 40;          // canvas units, ascender to descender
  Alignment alignment = Alignment::MiddleCenter;
  bool wrap = true;
  bool bestFit = false;
  float minSize = 20, maxSize = 80;  // best fit's range, canvas units
  bool shadow = false;
  Color shadowColor = Color::rgba(0, 0, 0, 0.6f);

  Text() { raycastTarget = false; }

  // The size drawn at, in pixels, for a rect of `boxPixels` at `scale` pixels
  // per unit (best fit searched and remembered while nothing changes).
  float drawnSize(Vec2 boxPixels, float scale) const;
  render::Font& fontOrDefault() const;

  void draw(UiDrawer& drawer, const UiNode& node, const Color& tint) const override;
  static void bind(ClassBuilder<Text>& b);

 private:
  bool fits(float px, Vec2 box) const;
  struct FitCache {
    std::string text;
    Vec2 box{-1};
    float scale = 0, minSize = 0, maxSize = 0;
    bool wrap = false;
    const render::Font* font = nullptr;
    float px = 0;
  };
  mutable FitCache mFit;
};

}  // namespace engine::ui
