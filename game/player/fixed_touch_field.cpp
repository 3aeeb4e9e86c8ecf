#include "game/player/fixed_touch_field.hpp"

#include "engine/ui/input.hpp"

namespace game {

using namespace engine;

void FixedTouchField::onPointerDown(const ui::PointerEvent& e) {
  TouchDist = Vec2(0);
  Pressed = true;
  PointerId = e.pointerId;
  PointerOld = e.position;
}

void FixedTouchField::onPointerUp(const ui::PointerEvent&) {
  TouchDist = Vec2(0);
  Pressed = false;
}

void FixedTouchField::resetC() {
  Pressed = false;
  releasePointers();
}

void FixedTouchField::update() {
  if (!Pressed) {
    TouchDist = Vec2(0);
    return;
  }
  auto* input = ctx().services.get<ui::Input>();
  if (!input) return;
  if (input->handheld()) {
    // The look finger is found by its identifier, never by its place in the
    // list of touches: with two fingers down the list order is not theirs.
    // A finger that is gone looks no more: no stepping down to another one.
    const ui::Touch* t = input->findTouch(PointerId);
    TouchDist = t ? t->deltaPosition : Vec2(0);
    return;
  }
  Vec2 mouse = input->mousePosition();
  TouchDist = mouse - PointerOld;
  if (TouchDist.x > 0 && !increasing) {
    increasing = true;
    PointerOld = mouse;
  } else if (TouchDist.x < 0 && increasing) {
    increasing = false;
    PointerOld = mouse;
  }
}

void FixedTouchField::bind(ClassBuilder<FixedTouchField>& b) {
  b.method("resetC", &FixedTouchField::resetC);
}
GH_REGISTER_COMPONENT(FixedTouchField);

}  // namespace game
