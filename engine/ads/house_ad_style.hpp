// The house ads' look — the game's own: dark cards, amber titles, pale text,
// the painted frames and icons — and the card every format draws.
#pragma once

#include "engine/ads/house_ad_catalog.hpp"
#include "engine/core/core.hpp"
#include "engine/services/ads.hpp"
#include "engine/ui/ui_builder.hpp"

namespace engine::ads::style {

// Above every canvas of the game's scenes.
inline constexpr int kSortOrder = 1000;

inline const Color kBackdrop = Color::rgba(0.02f, 0.024f, 0.04f, 0.93f);
inline const Color kCard = Color::rgba(0.078f, 0.09f, 0.122f, 0.96f);
inline const Color kCardSolid = Color::rgba(0.06f, 0.07f, 0.1f, 1);
inline const Color kShade = Color::rgba(0, 0, 0, 0.55f);
inline const Color kAmber = Color::rgba(0.949f, 0.698f, 0.2f, 1);
inline const Color kPale = Color::rgba(0.847f, 0.867f, 0.902f, 1);
inline const Color kGrey = Color::rgba(0.55f, 0.58f, 0.65f, 1);
inline const Color kInk = Color::rgba(0.078f, 0.09f, 0.122f, 1);
inline const Color kButton = Color::rgba(0.149f, 0.169f, 0.212f, 1);
inline const Color kGo = Color::rgba(0.227f, 0.42f, 0.227f, 1);
inline const Color kStop = Color::rgba(0.42f, 0.165f, 0.165f, 1);

inline void setActive(const Ref<SceneObject>& o, bool on) {
  if (SceneObject* s = o.get()) s->setActive(on);
}

// The "Ad" mark every house ad carries, `height` units tall.
void badge(ui::UiBuilder& u, SceneObject& parent, Vec2 corner, Vec2 pos, float height);
// The card's picture: its icon on a soft disc of its colour, or a tile with
// its first letter when it has no icon.
SceneObject& art(ui::UiBuilder& u, SceneObject& parent, const HouseAdCard& card, Vec2 corner,
                 Vec2 pos, float size);
// A full card on `c` (which has its RectTransform): frame, accent, the mark,
// whether it is personalised, the picture (`artSize`), the title and the text.
void buildCard(ui::UiBuilder& u, SceneObject& c, const HouseAdCard& card, bool personalised,
               float artSize);
// Where a banner of `position` sits in its parent: anchor/pivot and offset.
void placeAt(SceneObject& o, services::AdPosition position, Vec2 size, float margin);

}  // namespace engine::ads::style
