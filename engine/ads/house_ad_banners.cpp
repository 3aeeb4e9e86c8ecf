// HouseAdScreens: the banners — the standard strip and the medium rectangle,
// on screen while their banner is loaded and shown, a new card now and then.
#include "engine/ads/house_ad_screens.hpp"
#include "engine/ads/house_ad_style.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_builder.hpp"

namespace engine::ads {

using namespace services;
using ui::Image;
using ui::Text;

// Keeps only a weak reference, so being tracked doesn't keep a banner alive. syncBanners() drops
// the strip once the banner is gone.
void HouseAdScreens::track(std::weak_ptr<HouseBanner> banner) {
  auto s = std::make_unique<Strip>();
  s->banner = std::move(banner);
  mStrips.push_back(std::move(s));
}

// Brings every strip into line with its banner; `dt` is the time since the last call and drives
// the card rotation.
void HouseAdScreens::syncBanners(float dt) {
  for (auto it = mStrips.begin(); it != mStrips.end();) {
    Strip& s = **it;
    std::shared_ptr<HouseBanner> b = s.banner.lock();
    if (!b || b->destroyed()) {
      // Every card built so far is destroyed, not just the visible one, because showCard() keeps
      // the hidden ones for reuse.
      for (const Ref<SceneObject>& card : s.cards)
        if (SceneObject* r = card.get()) mRt.world().destroy(*r);
      it = mStrips.erase(it);
      continue;
    }
    const bool onScreen = b->loaded() && b->visible();
    if (onScreen) {
      // Runs only while the banner is on screen, so a hidden one resumes its card's remaining time
      // when it returns.
      s.shownFor += dt;
      const double rotate = mCore->settings.bannerRotateSeconds;
      // A rotation time of 0 or less keeps the same card up, and so does a catalogue with a single
      // card.
      if (rotate > 0 && s.shownFor >= rotate && mCore->catalog.cards.size() > 1) {
        b->setCard(mCore->pick(b->format()));
        s.shownFor = 0;
      }
      // An impression counts when the card changes or the banner comes back on screen, not on
      // every call. If the pick returns the card already drawn, nothing is rebuilt or counted.
      if (s.drawn != b->card()) {
        showCard(s, b, *b->card());
        b->impression();
      } else if (!s.wasOnScreen) {
        b->impression();
      }
    }
    // Comes after showCard(), which may have put a different root in the strip and left it
    // inactive.
    style::setActive(s.root, onScreen);
    s.wasOnScreen = onScreen;
    ++it;
  }
}

void HouseAdScreens::showCard(Strip& s, const std::shared_ptr<HouseBanner>& b,
                              const HouseAdCard& card) {
  const auto& cards = mCore->catalog.cards;
  // Turns the reference back into an index, so `card` must be an element of the catalogue's own
  // vector, not a copy.
  const size_t i = static_cast<size_t>(&card - cards.data());
  if (i >= cards.size()) return;
  if (s.cards.size() != cards.size()) s.cards.resize(cards.size());
  // Each card's objects are built the first time it is shown and only switched on and off
  // afterwards.
  if (!s.cards[i]) {
    SceneObject& root = buildStrip(b, card);
    root.setActive(false);
    s.cards[i] = Ref<SceneObject>(root);
  }
  // Has to happen before s.root is replaced, or the old card would stay visible under the new one.
  style::setActive(s.root, false);
  s.root = s.cards[i];
  s.drawn = &card;
  s.shownFor = 0;
}

SceneObject& HouseAdScreens::buildStrip(const std::shared_ptr<HouseBanner>& b,
                                        const HouseAdCard& card) {
  ui::UiBuilder u(mRt.world().persistentScene());
  SceneObject& safe = layer("Banners");
  const bool standard = b->size() == BannerSize::Standard;
  const Vec2 size = standard ? Vec2(760, 110) : Vec2(480, 400);
  SceneObject& root = u.fill(safe, standard ? "Banner" : "Rectangle");
  style::placeAt(root, b->position(), size, 16);
  u.image(root, "panel", style::kCard, Image::Type::Sliced);
  ui::Button& tap = root.addComponent<ui::Button>();
  tap.pressedScale = 0.97f;
  // The listener must not own the banner: a strong reference here would stop the lock() in
  // syncBanners() from ever failing.
  std::weak_ptr<HouseBanner> weak = b;
  auto clicked = [this, weak] {
    if (auto banner = weak.lock(); banner && banner->card()) {
      banner->clicked();
      openLink(*banner->card());
    }
  };
  tap.addListener(clicked);
  if (standard) {
    u.image(u.node(root, "Accent", {0, 0.5f}, {8, 0}, {8, size.y - 24}), "white", card.accent);
    style::art(u, root, card, {0, 0.5f}, {24, 0}, 86);
    Text& t = u.text(u.node(root, "Title", {0, 1}, {126, -10}, {size.x - 250, 50}), card.title, 36,
                     Text::Alignment::MiddleLeft, style::kAmber);
    t.bestFit = true, t.minSize = 24, t.maxSize = 36;
    Text& line = u.text(u.node(root, "Text", {0, 0}, {126, 10}, {size.x - 160, 46}), card.line, 27,
                        Text::Alignment::MiddleLeft, style::kPale);
    line.bestFit = true, line.minSize = 16, line.maxSize = 27, line.wrap = false;
    style::badge(u, root, {1, 1}, {-12, -12}, 36);
  } else {
    u.image(u.node(root, "Accent", {0.5f, 1}, {0, -6}, {size.x - 40, 8}), "white", card.accent);
    style::badge(u, root, {0, 1}, {18, -22}, 40);
    style::art(u, root, card, {0.5f, 1}, {0, -50}, 150);
    Text& t = u.text(u.node(root, "Title", {0.5f, 1}, {0, -208}, {size.x - 40, 60}), card.title, 44,
                     Text::Alignment::MiddleCenter, style::kAmber);
    t.bestFit = true, t.minSize = 26, t.maxSize = 44;
    // An app card shows its short line in a low box, leaving room for the action button below;
    // other cards have no button and use the space for the full text.
    Text& line = u.text(
        u.node(root, "Text", {0.5f, 1}, {0, -268}, {size.x - 40, card.app() ? 40.0f : 110.0f}),
        card.app() ? card.line : card.text, 28, Text::Alignment::UpperCenter, style::kPale);
    line.bestFit = true, line.minSize = 18, line.maxSize = 28;
    if (card.app()) {
      ui::Button& go =
          u.button(root, "Action", {0.5f, 0}, {0, 18}, {260, 72}, card.action, style::kGo, 34);
      go.addListener(clicked);
    }
  }
  return root;
}

// Returns the first active strip of that format, or null. The answer is as of the last
// syncBanners().
SceneObject* HouseAdScreens::bannerOnScreen(AdFormat format) const {
  for (const auto& s : mStrips) {
    auto b = s->banner.lock();
    SceneObject* r = s->root.get();
    if (b && r && b->format() == format && r->activeSelf()) return r;
  }
  return nullptr;
}

}  // namespace engine::ads
