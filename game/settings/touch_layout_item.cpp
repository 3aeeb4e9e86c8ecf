#include "game/settings/touch_layout_item.hpp"

#include <algorithm>

#include "engine/ui/rect_transform.hpp"
#include "game/settings/player_settings.hpp"

namespace game {

using namespace engine;

ui::RectTransform* TouchLayoutItem::rect() const {
  if (target) return target.get();
  return object().getComponent<ui::RectTransform>();
}

namespace {
// The point a control grows from: its pivot, where it is held in place.
Vec2 pivotOnScreen(const ui::RectTransform& r) {
  const ui::Rect& s = r.screenRect();
  return s.min + r.pivot * s.size();
}
}  // namespace

void TouchLayoutItem::onPointerDown(const ui::PointerEvent& e) {
  ui::RectTransform* r = rect();
  if (!r) return;
  mStartScale = r->scale.x;
  mStartDistance = std::max(1.0f, glm::length(e.position - pivotOnScreen(*r)));
}

void TouchLayoutItem::onDrag(const ui::PointerEvent& e) {
  ui::RectTransform* r = rect();
  if (!r || e.scale <= 0) return;
  if (resizes) {
    // The handle stays under the finger: away from the pivot grows the
    // control, towards it shrinks it.
    float d = glm::length(e.position - pivotOnScreen(*r));
    float s = std::clamp(mStartScale * d / mStartDistance, PlayerSettings::kMinControlSize,
                         PlayerSettings::kMaxControlSize);
    r->scale = Vec2(s);
    return;
  }
  Vec2 move = e.delta / e.scale;  // pixels to canvas units
  // The control's centre stays on the screen.
  if (ui::RectTransform* area = bounds.get()) {
    const ui::Rect& a = area->screenRect();
    Vec2 c = r->screenRect().center() + e.delta;
    if (c.x < a.min.x || c.x > a.max.x) move.x = 0;
    if (c.y < a.min.y || c.y > a.max.y) move.y = 0;
  }
  r->anchoredPosition += move;
}

void TouchLayoutItem::onPointerUp(const ui::PointerEvent&) {}

void TouchLayoutItem::lateUpdate() {
  if (!resizes || !target) return;
  auto* own = object().getComponent<ui::RectTransform>();
  const ui::RectTransform& t = *target;
  if (!own || own == &t) return;
  // The same anchors as the target: its pivot plus the way to the corner.
  own->anchorMin = t.anchorMin;
  own->anchorMax = t.anchorMax;
  own->anchoredPosition = t.anchoredPosition + (corner - t.pivot) * t.sizeDelta * t.scale;
}

void TouchLayoutItem::bind(ClassBuilder<TouchLayoutItem>& b) {
  b.field("target", &TouchLayoutItem::target)
      .field("bounds", &TouchLayoutItem::bounds)
      .field("resizes", &TouchLayoutItem::resizes)
      .field("corner", &TouchLayoutItem::corner);
}
GH_REGISTER_COMPONENT(TouchLayoutItem);

}  // namespace game
