/*
 * Moves mVisibility towards mTarget a step per update, and apply turns it into alpha,
 * interactability and position. show and hide only choose the target and leave the motion to
 * update, while setVisibility sets both values so that nothing moves afterwards. The resting
 * position is read once, in awake, so a panel placed elsewhere later still slides to the old spot.
 */
#include "engine/ui/transition.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::ui {

namespace {
// Fast out, gentle landing.
float easeOut(float t) {
  float u = 1 - std::clamp(t, 0.0f, 1.0f);
  // Halfway through time the motion is at 1 - 0.5 * 0.5 * 0.5 = 0.875.
  return 1 - u * u * u;
}
}  // namespace

void UiTransition::awake() {
  if (auto* rt = object().getComponent<RectTransform>()) {
    mRest = rt->anchoredPosition;
    mHaveRest = true;
  }
  if (!object().getComponent<CanvasGroup>()) object().addComponent<CanvasGroup>();
  apply();
}

void UiTransition::onEnable() {
  // The target is 0 after hide(), so a direct activation comes in again. It is already 1 on the
  // first enable and within show(), where only animateOnEnable restarts the motion.
  if (mTarget > 0 && !animateOnEnable) return;
  mVisibility = 0;
  mTarget = 1;
  apply();
}

void UiTransition::show() {
  mTarget = 1;
  if (!object().activeSelf()) {
    // Coming in from hidden: start from nothing rather than where it left off.
    mVisibility = 0;
    object().setActive(true);
  }
  apply();
}

void UiTransition::hide() {
  if (!object().activeInHierarchy()) return;
  mTarget = 0;
}

void UiTransition::toggle() {
  // shown() reads the target, so a toggle during the way out turns round and comes back from the
  // current visibility.
  if (shown() && object().activeSelf())
    hide();
  else
    show();
}

void UiTransition::setVisibility(float v) {
  if (!std::isfinite(v)) return;
  // With both equal, update returns early; setting 0 therefore hides the panel without
  // deactivating it.
  mVisibility = mTarget = std::clamp(v, 0.0f, 1.0f);
  apply();
}

void UiTransition::update() {
  if (mVisibility == mTarget) return;
  // A duration of 0.25 with frames of 0.05 gives steps of 0.2, five frames in all. A duration of 0
  // or less finishes in one update.
  float step = duration > 0 ? time().unscaledDeltaTime() / duration : 1.0f;
  mVisibility = mTarget > mVisibility ? std::min(mTarget, mVisibility + step)
                                      : std::max(mTarget, mVisibility - step);
  // Frame steps rarely add up to exactly the duration.
  if (std::abs(mVisibility - mTarget) < 1e-4f) mVisibility = mTarget;
  apply();
  if (mVisibility <= 0 && mTarget <= 0 && hideDeactivates) object().setActive(false);
}

void UiTransition::apply() {
  float e = easeOut(mVisibility);
  bool fades = kind != Kind::Slide;
  bool slides = kind != Kind::Fade;
  if (auto* group = object().getComponent<CanvasGroup>()) {
    if (fades) group->alpha = e;
    // Tests the raw visibility, not the eased one, which nears 1 well before the end.
    group->interactable = mVisibility >= 1;
  }
  // With slideFrom (0, -120) at visibility 0.5, the offset is -120 * (1 - 0.875) = -15.
  if (slides && mHaveRest)
    if (auto* rt = object().getComponent<RectTransform>())
      rt->anchoredPosition = mRest + slideFrom * (1 - e);
}

void UiTransition::bind(ClassBuilder<UiTransition>& b) {
  registerEnum<Kind>("UiTransition.Kind", {{"Fade", 0}, {"Slide", 1}, {"FadeAndSlide", 2}});
  b.field("kind", &UiTransition::kind)
      .field("duration", &UiTransition::duration)
      .field("slideFrom", &UiTransition::slideFrom)
      .field("hideDeactivates", &UiTransition::hideDeactivates)
      .field("animateOnEnable", &UiTransition::animateOnEnable)
      .property("visibility", &UiTransition::visibility, &UiTransition::setVisibility)
      .method("show", &UiTransition::show)
      .method("hide", &UiTransition::hide)
      .method("toggle", &UiTransition::toggle);
}
GH_REGISTER_COMPONENT(UiTransition);

}  // namespace engine::ui
