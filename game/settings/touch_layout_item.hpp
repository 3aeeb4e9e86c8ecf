// TouchLayoutItem: one control's stand-in in the layout editor. Dragged, it
// moves its target; as a resize handle (resizes), it scales its target
// about the target's pivot, under the finger, and keeps itself on the target's `corner`
// (a sibling of the target, so that it is above every stand-in). The
// target's centre stays inside `bounds` on the screen.
#pragma once

#include "engine/core/core.hpp"
#include "engine/ui/pointer.hpp"

namespace engine::ui {
class RectTransform;
}

namespace game {

class TouchLayoutItem : public engine::Behaviour, public engine::ui::PointerHandler {
 public:
  engine::Ref<engine::ui::RectTransform> target;  // empty: this object's rect
  engine::Ref<engine::ui::RectTransform> bounds;  // the editing area
  bool resizes = false;
  engine::Vec2 corner{1};  // resize handles: which corner of the target, 0..1

  void lateUpdate() override;
  void onPointerDown(const engine::ui::PointerEvent& e) override;
  void onDrag(const engine::ui::PointerEvent& e) override;
  void onPointerUp(const engine::ui::PointerEvent& e) override;

  static void bind(engine::ClassBuilder<TouchLayoutItem>& b);

 private:
  engine::ui::RectTransform* rect() const;
  float mStartScale = 1;
  float mStartDistance = 1;
};

}  // namespace game
