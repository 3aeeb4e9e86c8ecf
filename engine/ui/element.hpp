// What every UI component shares: the Rect type (screen pixels or canvas
// units, y up) and UiComponent, the base that lets the layout pass tell UI
// components apart with one cast instead of one per kind.
//
// Threading: main thread only.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine::ui {

class PointerHandler;

// An axis-aligned rectangle, min the bottom-left corner (y up).
struct Rect {
  Vec2 min{0}, max{0};

  static Rect fromSize(Vec2 origin, Vec2 size) { return {origin, origin + size}; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool empty() const { return !(max.x > min.x && max.y > min.y); }
  // Half-open on the max side, so that two abutting rects never both hold a point.
  bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
  Rect intersect(const Rect& o) const { return {glm::max(min, o.min), glm::min(max, o.max)}; }
  Rect inset(float by) const { return {min + Vec2(by), max - Vec2(by)}; }
  // Distance between two rects (0 when they touch or overlap).
  float distanceTo(const Rect& o) const {
    float dx = std::max({0.0f, o.min.x - max.x, min.x - o.max.x});
    float dy = std::max({0.0f, o.min.y - max.y, min.y - o.max.y});
    return std::sqrt(dx * dx + dy * dy);
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

class UiComponent : public Component {
 public:
  enum class Kind : uint8_t {
    Rect,
    Canvas,
    Group,
    SafeArea,
    Mask,
    Visibility,
    Graphic,
    Selectable
  };
  virtual Kind uiKind() const = 0;
  // The pointer callbacks of this component, when it takes pointers.
  virtual PointerHandler* pointerHandler() { return nullptr; }
};

}  // namespace engine::ui
