/*
 * Turns pointer events into a press that starts, moves and ends, and hands each step to the
 * derived control through its hooks. mPressed and mPressPointer hold the press; lift, cancel and
 * disable clear them before pressEnded runs, so a hook that calls cancelPress finds nothing left
 * to end. The binding helpers run or check a control's named methods and add its path to what they
 * report.
 */
#include "engine/ui/selectable.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/graphic.hpp"

namespace engine::ui {

bool Selectable::isInteractable() const {
  return interactable && mGroupInteractable && isActiveAndEnabled();
}

Color Selectable::stateTint() const {
  // Disabled wins over pressed: a control switched off under a finger dims at once, though
  // mPressed stays set until the next drag or lift.
  if (!isInteractable()) return disabledColor;
  return mPressed ? pressedColor : normalColor;
}

const Graphic* Selectable::tintTarget() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return object().getComponent<Graphic>();
}

void Selectable::onPointerDown(const PointerEvent& e) {
  // A finger on a dead control is still swallowed by it (the router holds it
  // here), so it cannot fall through to the look area below.
  if (!isInteractable() || mPressed) return;
  mPressed = true;
  mPressPointer = e.pointerId;
  pressStarted(e);
}

void Selectable::onDrag(const PointerEvent& e) {
  if (!mPressed || e.pointerId != mPressPointer) return;
  // A negative inset grows the rect: at scale 2 the finger may stray 20 * 2 = 40 beyond each edge.
  if (cancelsWhenLeaving() && !e.rect.inset(-kPressSlop * e.scale).contains(e.position)) {
    cancelPress();
    return;
  }
  // Switched off during the press: end it now rather than wait for the lift.
  if (!isInteractable()) {
    cancelPress();
    return;
  }
  pressDragged(e);
}

void Selectable::onPointerUp(const PointerEvent& e) {
  if (!mPressed || e.pointerId != mPressPointer) return;
  bool inside = e.rect.inset(-kPressSlop * e.scale).contains(e.position);
  // A control that keeps its press, such as a slider, counts as activated wherever the finger
  // lifts.
  bool activated = !e.cancelled && isInteractable() && (inside || !cancelsWhenLeaving());
  mPressed = false;
  mPressPointer = -1;
  pressEnded(e, activated);
}

void Selectable::cancelPress() {
  if (!mPressed) return;
  mPressed = false;
  mPressPointer = -1;
  // Only `cancelled` is set here, so hooks must not rely on the position or rect of a cancelled
  // event.
  PointerEvent e;
  e.cancelled = true;
  pressEnded(e, false);
}

// Without this a press would outlive the disable, and onPointerDown would refuse new fingers while
// mPressed stayed set.
void Selectable::onDisable() { cancelPress(); }

void Selectable::invokeBindings(const std::vector<MethodBinding>& calls,
                                std::string_view field) const {
  // Copied: a call may change this control's bindings.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  const std::vector<MethodBinding> run = calls;
  for (const MethodBinding& call : run)
    if (std::string err = call.invoke(); !err.empty())
      warnf("{} {}: {}: {}", typeName(), object().path(), field, err);
}

std::string Selectable::checkBindings(const std::vector<MethodBinding>& calls,
                                      std::string_view field) const {
  for (const MethodBinding& call : calls)
    if (std::string err = call.check(); !err.empty())
      return std::string(typeName()) + " " + object().path() + ": " + std::string(field) + ": " +
             err;
  return "";
}

void Selectable::bind(ClassBuilder<Selectable>& b) {
  b.field("interactable", &Selectable::interactable)
      .field("targetGraphic", &Selectable::targetGraphic)
      .field("normalColor", &Selectable::normalColor)
      .field("pressedColor", &Selectable::pressedColor)
      .field("disabledColor", &Selectable::disabledColor)
      .field("pressedScale", &Selectable::pressedScale);
}
GH_REGISTER_COMPONENT(Selectable);

}  // namespace engine::ui
