// RectTransform: where a UI object sits inside its parent's rectangle —
// anchors (fractions of the parent), a pivot (fraction of itself), the pivot's
// offset from the anchors and the size beyond the anchors' span, in canvas
// units. Stretching anchors (min != max) make an element grow with the screen;
// point anchors keep its size and hold it at a corner or an edge.
//
// The layout pass of the UI module fills the computed rects every frame
// (before routing and before drawing); between those, read them as last
// laid out. The object's Transform plays no part in the UI.
#pragma once

#include "engine/core/registry.hpp"
#include "engine/ui/element.hpp"

namespace engine::ui {

class RectTransform : public UiComponent {
 public:
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchoredPosition{0};  // the pivot's offset from the anchors' reference point
  Vec2 sizeDelta{100, 100};  // size minus the anchors' span
  Vec2 scale{1};             // about the pivot; children scale with it

  Kind uiKind() const override { return Kind::Rect; }

  // Edges' distances from the anchors (bottom-left and top-right corners).
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void setOffsets(Vec2 offsetMin, Vec2 offsetMax);
  // Fills the parent, with margins (left, bottom, right, top) in canvas units.
  void stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
  // A fixed-size element anchored at one point of the parent, `pivotAndAnchor`
  // (0,0) bottom-left .. (1,1) top-right, `position` away from it.
  void place(Vec2 pivotAndAnchor, Vec2 position, Vec2 size);

  // The rect inside a parent rect, both in the same units, before scale.
  Rect rectIn(const Rect& parent) const;

  // Layout results: rect in canvas units (the frame of the canvas), and on the
  // screen in pixels (y up), both with every scale applied.
  const Rect& canvasRect() const { return mCanvasRect; }
  const Rect& screenRect() const { return mScreenRect; }

  static void bind(ClassBuilder<RectTransform>& b);

 private:
  friend class Layout;
  Rect mCanvasRect, mScreenRect;
};

}  // namespace engine::ui
