// FixedTouchField: the touch look area. A finger that goes down on it is the
// look finger until it lifts (or a reset); each frame TouchDist is that
// finger's drag in screen pixels. With the mouse standing in for a finger
// (not a handheld device), the drag is measured from where the horizontal
// direction last changed.
#pragma once

#include "engine/core/core.hpp"
#include "engine/ui/pointer.hpp"

namespace game {

class FixedTouchField : public engine::Behaviour, public engine::ui::PointerHandler {
 public:
  engine::Vec2 TouchDist{0};   // drag of this frame, pixels; zero when not pressed
  engine::Vec2 PointerOld{0};  // anchor position, pixels
  bool Pressed = false;

  void onPointerDown(const engine::ui::PointerEvent& e) override;
  void onPointerUp(const engine::ui::PointerEvent& e) override;
  void update() override;
  bool isViewArea() const override { return true; }
  // Ends the press even if the finger stays down; it must lift and land again.
  void resetC();

  int pointerId() const { return PointerId; }

  static void bind(engine::ClassBuilder<FixedTouchField>& b);

 protected:
  int PointerId = 0;

 private:
  bool increasing = false;
};

}  // namespace game
