// Selectable: the base of the controls a finger presses — Button, Toggle and
// Slider. It has two switches, as the game's screens expect: the component's
// enabled flag and `interactable`; it reacts only when both are on (and every
// CanvasGroup above is interactable). A non-interactable control shows its
// dimmed look; a pressed one its pressed look, as a tint of its target graphic.
//
// A press belongs to the finger that made it. For buttons and toggles, a
// finger that slides off (beyond a small slop) cancels the press for good:
// lifting it, inside or not, does nothing.
//
// Threading: main thread only; the callbacks run in frame step 1.
#pragma once

#include <string>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/element.hpp"
#include "engine/ui/pointer.hpp"

namespace engine::ui {

class Graphic;

class Selectable : public UiComponent, public PointerHandler {
 public:
  // How far outside its rect a finger may stray, in canvas units, before the
  // press is cancelled (about 8 dp at the reference density).
  static constexpr float kPressSlop = 20;

  bool interactable = true;
  Ref<Graphic> targetGraphic;  // empty: the first graphic on this object
  Color normalColor = Color::white();
  Color pressedColor = Color::rgba(0.72f, 0.72f, 0.72f, 1);
  Color disabledColor = Color::rgba(0.6f, 0.6f, 0.6f, 0.5f);
  // While pressed the control and everything on it draw this much smaller
  // about its centre — a look that reads on any colour. Hits are unchanged.
  float pressedScale = 0.92f;

  Kind uiKind() const override { return Kind::Selectable; }
  PointerHandler* pointerHandler() override { return this; }

  // Enabled, interactable, active, and allowed by every CanvasGroup above (as
  // last laid out).
  bool isInteractable() const;
  bool isPressed() const { return mPressed; }
  // The tint of the target graphic for the current state.
  Color stateTint() const;
  // The graphic that shows the state: targetGraphic, or the first on this object.
  const Graphic* tintTarget() const;

  void onPointerDown(const PointerEvent& e) final;
  void onPointerUp(const PointerEvent& e) final;
  void onDrag(const PointerEvent& e) final;
  void onDisable() override;

  static void bind(ClassBuilder<Selectable>& b);

 protected:
  // Hooks for the controls. `activated`: the press ends in a click (lifted
  // inside, still interactable, not cancelled).
  virtual void pressStarted(const PointerEvent&) {}
  virtual void pressDragged(const PointerEvent&) {}
  virtual void pressEnded(const PointerEvent&, bool /*activated*/) {}
  // Buttons and toggles cancel when the finger leaves; a slider keeps it.
  virtual bool cancelsWhenLeaving() const { return true; }
  void cancelPress();

  // Runs the bindings in order, each with its own argument, logging any that
  // fail with this control's path.
  void invokeBindings(const std::vector<MethodBinding>& calls, std::string_view field) const;
  // "" or the first binding that cannot be called, with this control's path.
  std::string checkBindings(const std::vector<MethodBinding>& calls, std::string_view field) const;

 private:
  friend class Layout;
  bool mGroupInteractable = true;
  bool mPressed = false;
  int mPressPointer = -1;
};

}  // namespace engine::ui
