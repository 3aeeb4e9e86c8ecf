// UiBuilder: UI made in code, a line per widget — the house ads' screens and
// the test gallery. Objects are created in `scene` under a parent, each with
// its RectTransform; sprites are named as in scenes ("gem" or "ui/gem" for
// the painted icons, a .png path for a picture under assets/).
//
//   UiBuilder u(scene);
//   SceneObject& card = u.node(root, "Card", {0.5f, 0.5f}, {0, 0}, {900, 600});
//   u.image(card, "panel", kCard, Image::Type::Sliced);
//   u.text(u.fill(card, "Title", 30), "Gems", 60, Text::Alignment::UpperCenter);
//
// Threading: main thread only.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/core.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace engine::ui {

class UiBuilder {
 public:
  explicit UiBuilder(Scene& scene) : mScene(scene) {}

  // A fixed-size element anchored at `corner` of its parent ((0,0) bottom
  // left .. (1,1) top right), `pos` away from it.
  SceneObject& node(SceneObject& parent, std::string name, Vec2 corner, Vec2 pos, Vec2 size);
  // An element filling its parent, `margin` in from each edge.
  SceneObject& fill(SceneObject& parent, std::string name, float margin = 0);
  // An image on `o`: a sprite by name (empty: a plain rectangle of `color`).
  // Simple images keep their sprite's shape, except the plain "white".
  Image& image(SceneObject& o, std::string_view sprite, Color color = Color::white(),
               Image::Type type = Image::Type::Simple);
  Text& text(SceneObject& o, std::string s, float size,
             Text::Alignment a = Text::Alignment::MiddleCenter, Color color = Color::white());
  // A framed button ("ui/button", sliced) with a label, or an icon when
  // `icon` is set.
  Button& button(SceneObject& parent, std::string name, Vec2 corner, Vec2 pos, Vec2 size,
                 std::string label, Color color, float labelSize = 40, std::string_view icon = {});

  Scene& scene() { return mScene; }

 private:
  Scene& mScene;
};

}  // namespace engine::ui
