/*
 * An on-screen stick that turns one finger's drag into a direction of length 0 to 1. A press picks
 * the owning finger and places the base, then follow() recomputes the knob offset and the output
 * on each drag until lift() zeroes them. mPointer is -1 while no finger owns the stick, and that
 * decides whether Direction() may use the move action and where the stick is drawn.
 */
#include "engine/ui/joystick.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.hpp"
#include "engine/ui/drawer.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/sprites.hpp"

namespace engine::ui {

// A finger on the stick wins over the move action, even when it rests in the dead zone. The action
// is limited to the same axes as the stick.
Vec2 Joystick::Direction() const {
  if (mPointer >= 0 || !keyboardInput || !isActiveAndEnabled()) return mInput;
  const Input* in = ctx().services.get<Input>();
  if (!in) return mInput;
  Vec2 v = in->actions().move();
  if (axes == Axes::Horizontal) v.y = 0;
  if (axes == Axes::Vertical) v.x = 0;
  return v;
}

void Joystick::onPointerDown(const PointerEvent& e) {
  // The first finger keeps the stick; others are ignored until it lifts.
  if (mPointer >= 0) return;
  mPointer = e.pointerId;
  float radius = baseSize * 0.5f * e.scale;
  // A fixed base stays put, so a press off its centre deflects the stick at once. In the other
  // modes the base goes to the finger: with a radius of 100 and a control spanning x 0 to 300, a
  // press at 40 puts the centre at 100.
  if (mode == Mode::Fixed) {
    mCenter = e.rect.center();
  } else {
    // The base lands under the finger but stays inside the control where it fits.
    Vec2 lo = e.rect.min + Vec2(radius), hi = e.rect.max - Vec2(radius);
    mCenter = e.position;
    for (int a = 0; a < 2; ++a)
      if (lo[a] <= hi[a]) mCenter[a] = std::clamp(mCenter[a], lo[a], hi[a]);
  }
  follow(e.position, e);
}

void Joystick::onDrag(const PointerEvent& e) {
  if (e.pointerId == mPointer) follow(e.position, e);
}

void Joystick::onPointerUp(const PointerEvent& e) {
  if (e.pointerId == mPointer) lift();
}

void Joystick::onDisable() {
  lift();
  releasePointers();
}

void Joystick::follow(Vec2 position, const PointerEvent& e) {
  float clampRadius = baseSize * 0.5f * std::max(handleRange, 0.0f) * e.scale;
  // Written as a negated test so that NaN is caught too, before the division below.
  if (!(clampRadius > 0)) {
    mInput = mKnob = Vec2(0);
    return;
  }
  Vec2 v = (position - mCenter) / clampRadius;
  if (axes == Axes::Horizontal) v.y = 0;
  if (axes == Axes::Vertical) v.x = 0;
  // Length is measured after the locked axis is dropped, so sideways drift on a one-axis stick
  // does not add to the deflection.
  float len = glm::length(v);
  // With a clamp radius of 100 and the finger 150 to the right, len is 1.5 and the centre moves
  // 50, leaving the finger 100 away.
  if (mode == Mode::Dynamic && len > 1) {
    // The base follows so that the finger stays on its rim.
    mCenter += (v / len) * ((len - 1) * clampRadius);
  }
  if (len > 1) {
    v /= len;
    len = 1;
  }
  mKnob = v * clampRadius;
  // The upper limit keeps 1 - dz above zero for the division below.
  float dz = std::clamp(deadZone, 0.0f, 0.99f);
  // Rescales so output starts at 0 on the dead zone's edge and still reaches 1: with a dead zone
  // of 0.2, a length of 0.6 gives 0.5. The first branch also covers length 0, which would divide
  // by zero.
  mInput = len <= dz ? Vec2(0) : v * ((len - dz) / (1 - dz) / len);
}

void Joystick::lift() {
  mPointer = -1;
  mInput = mKnob = Vec2(0);
  if (RectTransform* rt = object().getComponent<RectTransform>())
    mCenter = rt->screenRect().center();
}

// Direction() has two sources, the finger and the move action, so both are dealt with here.
void Joystick::resetControls() {
  lift();
  releasePointers();
  if (Input* in = ctx().services.get<Input>()) in->actions().suppressMoveUntilReleased();
}

// While idle the centre is read from the current rect, so it follows layout changes; without a
// RectTransform the last stored centre is used.
Vec2 Joystick::baseCenter() const {
  if (mPointer >= 0) return mCenter;
  const RectTransform* rt = object().getComponent<RectTransform>();
  return rt ? rt->screenRect().center() : mCenter;
}

void Joystick::draw(UiDrawer& drawer, const UiNode& node, const Color& tint) const {
  float alpha = mPointer >= 0 ? 1.0f : std::clamp(idleAlpha, 0.0f, 1.0f);
  Color base = color * tint, knob = knobColor * tint;
  base.a *= alpha;
  knob.a *= alpha;
  Vec2 centre = mPointer >= 0 ? mCenter : node.screenRect.center();
  float radius = baseSize * 0.5f * drawer.scale();
  float knobRadius = radius * std::clamp(knobSize, 0.0f, 1.0f);
  // Looked up on the first draw and then shared by all joysticks; a sprite set on the component
  // takes precedence.
  static const auto kBase = iconSprite("joystick_base");
  static const auto kKnob = iconSprite("joystick_knob");
  const render::Sprite& bs = baseSprite ? *baseSprite : *kBase;
  const render::Sprite& ks = knobSprite ? *knobSprite : *kKnob;
  auto square = [&](Vec2 c, float r) { return drawer.toList(Rect{c - Vec2(r), c + Vec2(r)}); };
  drawer.list().sprite(square(centre, radius), bs, base, false);
  drawer.list().sprite(square(centre + mKnob, knobRadius), ks, knob, false);
}

void Joystick::bind(ClassBuilder<Joystick>& b) {
  // These numbers are written by hand and must agree with the values of the Mode and Axes
  // enumerators.
  registerEnum<Mode>("Joystick.Mode", {{"Fixed", 0}, {"Floating", 1}, {"Dynamic", 2}});
  registerEnum<Axes>("Joystick.Axes", {{"Both", 0}, {"Horizontal", 1}, {"Vertical", 2}});
  b.base<Graphic>()
      .field("mode", &Joystick::mode)
      .field("axes", &Joystick::axes)
      .field("deadZone", &Joystick::deadZone)
      .field("handleRange", &Joystick::handleRange)
      .field("baseSize", &Joystick::baseSize)
      .field("knobSize", &Joystick::knobSize)
      .field("keyboardInput", &Joystick::keyboardInput)
      .field("idleAlpha", &Joystick::idleAlpha)
      .field("knobColor", &Joystick::knobColor)
      .field("baseSprite", &Joystick::baseSprite)
      .field("knobSprite", &Joystick::knobSprite)
      .method("resetControls", &Joystick::resetControls);
}
GH_REGISTER_COMPONENT(Joystick);

}  // namespace engine::ui
