// Graphic: the base of everything a canvas draws (images, texts, the
// joystick). A colour that tints it, and whether it takes pointers: a raycast
// target blocks pointers from reaching what lies below, even when fully
// transparent (an invisible touch area is an Image with alpha 0).
//
// Threading: main thread only.
#pragma once

#include "engine/core/registry.hpp"
#include "engine/ui/element.hpp"

namespace engine::ui {

class UiDrawer;
struct UiNode;

class Graphic : public UiComponent {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  Kind uiKind() const override { return Kind::Graphic; }
  // Adds this graphic to the frame's draw list. `tint` is the look of a
  // button or toggle that drives it (pressed, dimmed) times the groups' alpha.
  virtual void draw(UiDrawer& drawer, const UiNode& node, const Color& tint) const = 0;

  static void bind(ClassBuilder<Graphic>& b);
};

inline Color operator*(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace engine::ui
