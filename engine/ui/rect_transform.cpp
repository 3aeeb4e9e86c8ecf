/*
 * Converts between the ways of describing a UI rect (anchors with position and size, or edge
 * offsets) and resolves them against a parent rect.
 */
#include "engine/ui/rect_transform.hpp"

namespace engine::ui {

Vec2 RectTransform::offsetMin() const { return anchoredPosition - sizeDelta * pivot; }

Vec2 RectTransform::offsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1) - pivot); }

void RectTransform::setOffsets(Vec2 lo, Vec2 hi) {
  sizeDelta = hi - lo;
  // The inverse of offsetMin: offsets 10 and -10 with pivot 0.5 give size -20 and position 0.
  anchoredPosition = lo + sizeDelta * pivot;
}

void RectTransform::stretch(float left, float bottom, float right, float top) {
  anchorMin = Vec2(0);
  anchorMax = Vec2(1);
  // Right and top margins are negated because offsets grow towards the upper right.
  setOffsets({left, bottom}, {-right, -top});
}

void RectTransform::place(Vec2 pivotAndAnchor, Vec2 position, Vec2 size) {
  anchorMin = anchorMax = pivot = pivotAndAnchor;
  anchoredPosition = position;
  sizeDelta = size;
}

Rect RectTransform::rectIn(const Rect& parent) const {
  Vec2 ps = parent.size();
  Vec2 a0 = parent.min + anchorMin * ps;
  Vec2 a1 = parent.min + anchorMax * ps;
  // With a parent 0..200, anchors 0 and 1, sizeDelta -20, pivot 0.5 and position 0, size is 180,
  // the pivot lands at 100 and the rect is 10..190.
  Vec2 size = (a1 - a0) + sizeDelta;
  Vec2 pivotAt = a0 + (a1 - a0) * pivot + anchoredPosition;
  Vec2 lo = pivotAt - size * pivot;
  return {lo, lo + size};
}

void RectTransform::bind(ClassBuilder<RectTransform>& b) {
  b.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta)
      .field("scale", &RectTransform::scale);
}
GH_REGISTER_COMPONENT(RectTransform);

}  // namespace engine::ui
