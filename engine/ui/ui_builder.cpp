/*
 * Builds UI objects in code: node and fill create a child with its RectTransform, image and text
 * add a graphic to an object, and button combines them. The returned references let the caller
 * adjust the result further.
 */
#include "engine/ui/ui_builder.hpp"

#include "engine/core/log.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/sprites.hpp"

namespace engine::ui {

SceneObject& UiBuilder::node(SceneObject& parent, std::string name, Vec2 corner, Vec2 pos,
                             Vec2 size) {
  SceneObject& o = mScene.createObject(std::move(name), &parent);
  o.addComponent<RectTransform>().place(corner, pos, size);
  return o;
}

SceneObject& UiBuilder::fill(SceneObject& parent, std::string name, float margin) {
  SceneObject& o = mScene.createObject(std::move(name), &parent);
  o.addComponent<RectTransform>().stretch(margin, margin, margin, margin);
  return o;
}

Image& UiBuilder::image(SceneObject& o, std::string_view sprite, Color color, Image::Type type) {
  auto& img = o.addComponent<Image>();
  if (!sprite.empty()) {
    // Built-in icons come first, so an icon hides an asset of the same name. If neither is found,
    // the image is still added, without a sprite, and a warning names the object.
    if (auto icon = iconSprite(sprite)) {
      img.sprite = icon;
    } else {
      img.sprite = mScene.ctx().services.require<AssetLibrary>().get<render::Sprite>(sprite);
      if (!img.sprite) warnf("{}: no sprite \"{}\"", o.path(), sprite);
    }
  }
  img.color = color;
  img.type = type;
  // Pictures keep their shape; a plain patch stretches.
  img.preserveAspect =
      type == Image::Type::Simple && img.sprite && sprite != "white" && sprite != "ui/white";
  return img;
}

Text& UiBuilder::text(SceneObject& o, std::string s, float size, Text::Alignment a, Color color) {
  auto& t = o.addComponent<Text>();
  t.text = std::move(s);
  t.fontSize = size;
  t.alignment = a;
  t.color = color;
  // Labels made here have a shadow, unlike a plain Text.
  t.shadow = true;
  return t;
}

Button& UiBuilder::button(SceneObject& parent, std::string name, Vec2 corner, Vec2 pos, Vec2 size,
                          std::string label, Color color, float labelSize, std::string_view icon) {
  SceneObject& b = node(parent, std::move(name), corner, pos, size);
  // The background sits on the button's own object, where tintTarget looks when targetGraphic is
  // empty; icon and label are on children and are not picked.
  image(b, "button", color, Image::Type::Sliced);
  auto& button = b.addComponent<Button>();
  // The margin is a fifth of the shorter side: a 200 by 100 button leaves 20 on each side.
  if (!icon.empty()) image(fill(b, "Icon", std::min(size.x, size.y) * 0.2f), icon);
  if (!label.empty()) text(fill(b, "Label", 8), std::move(label), labelSize);
  return button;
}

}  // namespace engine::ui
