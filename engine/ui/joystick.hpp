// Joystick: the on-screen stick the player walks with. A finger on it gives
// an input vector in [-1, 1]² of length at most 1, +x right, +y up:
//
//  - Fixed: the base sits at the centre of the control's rect;
//  - Floating: the base appears where the finger lands inside the rect;
//  - Dynamic: as Floating, and the base follows a finger dragged past the rim.
//
// The knob travels up to handleRange × the base's radius (the clamp radius);
// the vector is the knob's offset over that radius. Inside the dead zone (a
// fraction of the clamp radius) the vector is zero; beyond it the rest of the
// throw is rescaled to 0..1 so that walking starts smoothly.
//
// Without a finger on it, the keyboard and gamepad move vector of the action
// layer stands in (WASD, arrows, left stick). resetControls() is a lift: the
// vector is zero and the knob back at the centre; a finger still resting on
// the stick and keys still held move nothing until they are let go.
//
// Threading: main thread only; fingers arrive in frame step 1.
#pragma once

#include "engine/render/texture.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/pointer.hpp"

namespace engine::ui {

class Joystick : public Graphic, public PointerHandler {
 public:
  enum class Mode : uint8_t { Fixed, Floating, Dynamic };
  enum class Axes : uint8_t { Both, Horizontal, Vertical };

  Mode mode = Mode::Fixed;
  Axes axes = Axes::Both;
  float deadZone = 0.1f;      // fraction of the clamp radius
  float handleRange = 1.0f;   // knob travel, in base radii
  float baseSize = 300;       // base diameter, canvas units
  float knobSize = 0.45f;     // knob diameter, fraction of the base
  bool keyboardInput = true;  // the action layer's move vector stands in without a finger
  float idleAlpha = 0.6f;     // how strongly the stick shows while nobody holds it
  Color knobColor = Color::white();
  AssetRef<render::Sprite> baseSprite;  // empty: "ui/joystick_base"
  AssetRef<render::Sprite> knobSprite;  // empty: "ui/joystick_knob"

  PointerHandler* pointerHandler() override { return this; }
  void onPointerDown(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void onDisable() override;
  void draw(UiDrawer& drawer, const UiNode& node, const Color& tint) const override;

  // The vector, from the finger or (without one) the keyboard and gamepad.
  float Horizontal() const { return Direction().x; }
  float Vertical() const { return Direction().y; }
  Vec2 Direction() const;
  // The finger's vector alone.
  Vec2 touchVector() const { return mInput; }
  bool held() const { return mPointer >= 0; }
  // As a lift of the finger (see above).
  void resetControls();

  // Where the base's centre and the knob are on the screen, pixels (y up):
  // the rect's centre while nobody holds the stick.
  Vec2 baseCenter() const;
  Vec2 knobPosition() const { return baseCenter() + mKnob; }

  static void bind(ClassBuilder<Joystick>& b);

 private:
  void follow(Vec2 position, const PointerEvent& e);
  void lift();
  int mPointer = -1;
  Vec2 mCenter{0};  // pixels
  Vec2 mKnob{0};    // knob offset from the centre, pixels
  Vec2 mInput{0};
};

}  // namespace engine::ui
