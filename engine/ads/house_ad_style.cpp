/*
 * Builds the parts that house ads have in common: the "Ad" badge, the picture, the full card and
 * the placing of a banner. buildCard puts the badge and the art on an object its caller has
 * already sized, and the caller then adds its own buttons. The functions keep no state; callers
 * find the pieces again by their object names, such as "Art".
 */
#include "engine/ads/house_ad_style.hpp"

#include "engine/ui/rect_transform.hpp"

namespace engine::ads::style {

using ui::Image;
using ui::Text;

void badge(ui::UiBuilder& u, SceneObject& parent, Vec2 corner, Vec2 pos, float height) {
  // The badge scales from its height alone: 54 gives a width of 94.5 and a text size of about 33.
  SceneObject& b = u.node(parent, "Badge", corner, pos, {height * 1.75f, height});
  u.image(b, "button", kAmber, Image::Type::Sliced).pixelsPerUnitMultiplier = 0.5f;
  Text& t = u.text(u.fill(b, "Label"), "Ad", height * 0.62f, Text::Alignment::MiddleCenter, kInk);
  t.shadow = false;
}

SceneObject& art(ui::UiBuilder& u, SceneObject& parent, const HouseAdCard& card, Vec2 corner,
                 Vec2 pos, float size) {
  SceneObject& a = u.node(parent, "Art", corner, pos, {size, size});
  // A card without an icon name gets a tile in its accent colour with the start of its title on
  // it. An empty title gives an empty text here, since substr(0, 1) is valid on an empty string.
  if (card.icon.empty()) {
    u.image(a, "panel", card.accent, Image::Type::Sliced);
    std::string letter = card.title.substr(0, 1);
    Text& t =
        u.text(u.fill(a, "Letter"), letter, size * 0.55f, Text::Alignment::MiddleCenter, kInk);
    t.shadow = false;
    return a;
  }
  // The accent colour is used again as a faint disc behind the icon; its own alpha is ignored in
  // favour of 0.2.
  u.image(a, "circle", Color::rgba(card.accent.r, card.accent.g, card.accent.b, 0.2f));
  u.image(u.fill(a, "Icon", size * 0.15f), card.icon);
  return a;
}

void buildCard(ui::UiBuilder& u, SceneObject& c, const HouseAdCard& card, bool personalised,
               float artSize) {
  // The layout is computed from sizeDelta, so the object must have been made with a fixed size;
  // for one stretched to its parent this would not be its real size.
  const Vec2 size = c.getComponent<ui::RectTransform>()->sizeDelta;
  u.image(c, "panel", kCard, Image::Type::Sliced).raycastTarget = true;
  u.image(u.node(c, "Accent", {0.5f, 1}, {0, -6}, {size.x - 48, 8}), "white", card.accent);
  badge(u, c, {0, 1}, {30, -30}, 54);
  u.text(u.node(c, "Consent", {0, 1}, {140, -30}, {460, 54}),
         personalised ? "Personalised" : "Not personalised", 26, Text::Alignment::MiddleLeft,
         kGrey);
  art(u, c, card, {0, 0.5f}, {48, 0}, artSize);
  // The text starts 48 units right of the art, which itself begins at 48. On a 1240 wide card with
  // art of 420, x is 516 and w is 574. The 150 kept free on the right clears the close button,
  // which reaches 134 units in from the edge.
  const float x = artSize + 96, w = size.x - x - 150;
  Text& title = u.text(u.node(c, "Title", {0, 1}, {x, -110}, {w, 120}), card.title, 64,
                       Text::Alignment::UpperLeft, kAmber);
  title.bestFit = true;
  title.minSize = 36;
  title.maxSize = 64;
  // The height follows the card's, always leaving 140 units below the text: 340 on a card 720
  // high, 140 on one 520 high.
  Text& body = u.text(u.node(c, "Text", {0, 1}, {x, -240}, {w, size.y - 380}), card.text, 40,
                      Text::Alignment::UpperLeft, kPale);
  body.bestFit = true;
  body.minSize = 26;
  body.maxSize = 42;
}

void placeAt(SceneObject& o, services::AdPosition position, Vec2 size, float margin) {
  using P = services::AdPosition;
  // These starting values are already the centred placement, which is why Center changes nothing
  // and ignores the margin.
  Vec2 corner{0.5f, 0.5f}, pos{0, 0};
  // The corner is given in fractions of the parent with y upwards, so the margin's sign must point
  // inwards: TopRight with a margin of 20 gives an offset of -20, -20, and BottomLeft gives 20,
  // 20.
  switch (position) {
    case P::Top: corner = {0.5f, 1}, pos = {0, -margin}; break;
    case P::Bottom: corner = {0.5f, 0}, pos = {0, margin}; break;
    case P::TopLeft: corner = {0, 1}, pos = {margin, -margin}; break;
    case P::TopRight: corner = {1, 1}, pos = {-margin, -margin}; break;
    case P::BottomLeft: corner = {0, 0}, pos = {margin, margin}; break;
    case P::BottomRight: corner = {1, 0}, pos = {-margin, margin}; break;
    case P::Center: break;
  }
  o.getComponent<ui::RectTransform>()->place(corner, pos, size);
}

}  // namespace engine::ads::style
