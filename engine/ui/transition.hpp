// UiTransition: shows and hides its object — a panel, a dialog, a hint — with
// a fade, a slide or both, in real time, so that screens animate while the
// game is paused at time scale 0. show() activates the object and brings it
// in; hide() takes it out and (hideDeactivates) deactivates it at the end.
// Buttons and animation events call "show", "hide" and "toggle" by name.
//
// It drives the object's CanvasGroup (added when missing): alpha follows the
// fade, and the panel takes no presses until it is fully in. The slide moves
// the RectTransform's anchoredPosition from its resting place by slideFrom.
// An object that was hidden through hide() and is then activated directly
// comes in again rather than staying invisible.
// `visibility` (0 hidden .. 1 shown) is a registered field: an animation may
// drive it instead, as may CanvasGroup.alpha and anchoredPosition directly.
#pragma once

#include "engine/core/behaviour.hpp"
#include "engine/core/registry.hpp"

namespace engine::ui {

class UiTransition : public Behaviour {
 public:
  enum class Kind : uint8_t { Fade, Slide, FadeAndSlide };

  Kind kind = Kind::Fade;
  float duration = 0.25f;   // seconds of real time, in or out
  Vec2 slideFrom{0, -120};  // canvas units from the resting place
  bool hideDeactivates = true;
  // Also come in when the object is activated some other way (a controller
  // showing a panel), not only through show().
  bool animateOnEnable = false;

  void awake() override;
  void onEnable() override;
  void update() override;

  void show();
  void hide();
  void toggle();
  bool shown() const { return mTarget >= 1; }
  float visibility() const { return mVisibility; }
  // Jumps to a visibility (0..1) at once, as an animation frame would.
  void setVisibility(float v);

  static void bind(ClassBuilder<UiTransition>& b);

 private:
  void apply();
  float mVisibility = 1;
  float mTarget = 1;
  Vec2 mRest{0};
  bool mHaveRest = false;
};

}  // namespace engine::ui
