// Slider: a value between minValue and maxValue set by pressing and dragging
// along the control. Its look is other objects': `fillRect` stretches from
// the start to the value (its anchors are driven), `handleRect` sits at the
// value. With interactable off it is a plain progress bar. onValueChanged
// calls methods by name after every change (each with the argument its
// binding names; the method reads value()).
#pragma once

#include <string>

#include "engine/ui/selectable.hpp"

namespace engine::ui {

class RectTransform;

class Slider : public Selectable {
 public:
  enum class Direction : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Direction direction = Direction::LeftToRight;
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  std::vector<MethodBinding> onValueChanged;

  float value() const { return mValue; }
  // Clamped (and rounded with wholeNumbers); `notify`: the bound method hears of a change.
  void setValue(float v, bool notify = true);
  float normalizedValue() const;
  void setNormalizedValue(float t, bool notify = true);

  void awake() override;
  void onEnable() override;
  std::string checkBinding() const { return checkBindings(onValueChanged, "onValueChanged"); }

  static void bind(ClassBuilder<Slider>& b);

 protected:
  void pressStarted(const PointerEvent& e) override { follow(e); }
  void pressDragged(const PointerEvent& e) override { follow(e); }
  bool cancelsWhenLeaving() const override { return false; }

 private:
  void follow(const PointerEvent& e);
  void showValue();
  float mValue = 0;
};

}  // namespace engine::ui
