/*
 * Turns a finger's place along the control into a number and shows that number through the anchors
 * of the fill and the handle. Press and drag both run follow, then setNormalizedValue, then
 * setValue, which notifies only on a real change. A loaded value is stored raw, so onEnable has to
 * apply the limits and rounding before it is shown.
 */
#include "engine/ui/slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::ui {

namespace {
bool vertical(Slider::Direction d) {
  return d == Slider::Direction::BottomToTop || d == Slider::Direction::TopToBottom;
}
bool reversed(Slider::Direction d) {
  return d == Slider::Direction::RightToLeft || d == Slider::Direction::TopToBottom;
}
}  // namespace

void Slider::awake() {
  if (std::string problem = checkBinding(); !problem.empty()) logWarn(problem);
}

void Slider::onEnable() {
  // The limits may be given in either order; std::clamp needs the lower one first.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  mValue = std::clamp(mValue, lo, hi);
  if (wholeNumbers) mValue = std::round(mValue);
  showValue();
}

void Slider::setValue(float v, bool notify) {
  // NaN would pass through the clamp and never compare equal to mValue.
  if (!std::isfinite(v)) return;
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  // Compared after clamping and rounding: with wholeNumbers, a drag from 3.2 to 3.4 stays at 3 and
  // calls no binding.
  if (v == mValue) return;
  mValue = v;
  showValue();
  if (notify) invokeBindings(onValueChanged, "onValueChanged");
}

float Slider::normalizedValue() const {
  // Equal limits would divide by zero. Swapped limits work: from 10 to 0, the value 4 gives -6 /
  // -10 = 0.6.
  if (maxValue == minValue) return 0;
  return std::clamp((mValue - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t, bool notify) {
  if (!std::isfinite(t)) return;
  setValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f), notify);
}

void Slider::follow(const PointerEvent& e) {
  const Rect& r = e.rect;
  int axis = vertical(direction) ? 1 : 0;
  float extent = r.size()[axis];
  // Written as a negation so that a NaN extent is turned away along with zero.
  if (!(extent > 0)) return;
  float t = (e.position[axis] - r.min[axis]) / extent;
  // Right to left, a finger a quarter of the way from the min edge gives 1 - 0.25 = 0.75.
  if (reversed(direction)) t = 1 - t;
  setNormalizedValue(t);
}

void Slider::showValue() {
  float t = normalizedValue();
  int axis = vertical(direction) ? 1 : 0;
  bool rev = reversed(direction);
  if (RectTransform* fill = fillRect.get()) {
    // The fill spans from the start edge to the value.
    fill->anchorMin[axis] = rev ? 1 - t : 0;
    fill->anchorMax[axis] = rev ? 1 : t;
  }
  if (RectTransform* handle = handleRect.get()) {
    float at = rev ? 1 - t : t;
    // Equal anchors pin the handle to one point on this axis; the other axis keeps its own
    // anchors.
    handle->anchorMin[axis] = handle->anchorMax[axis] = at;
  }
}

void Slider::bind(ClassBuilder<Slider>& b) {
  registerEnum<Direction>(
      "Slider.Direction",
      {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
  b.base<Selectable>()
      .field("direction", &Slider::direction)
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect)
      .field("onValueChanged", &Slider::onValueChanged)
      .property(
          "value", [](const Slider& s) { return s.value(); },
          // Stored as read: minValue and maxValue may come later in the file.
          [](Slider& s, float v) { s.mValue = v; });
}
GH_REGISTER_COMPONENT(Slider);

}  // namespace engine::ui
