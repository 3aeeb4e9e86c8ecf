/*
 * Keeps the house ads' request counts, picks their cards and turns what happens to an ad into
 * events for the game. A banner's load waits out the screens' load time, then either records a
 * failure or takes a card from the catalog. A full-screen ad already holds its card: showNow()
 * offers the ad to the screens, which report back through opened(), clicked(), earned() and
 * closed(). Both kinds share HouseCore and post their events through its raise(), where a weak
 * pointer and the destroyed flag decide whether the event still goes out.
 */
#include "engine/ads/house_ads.hpp"

#include "engine/ads/house_ad_screens.hpp"

namespace engine::ads {

using namespace services;

// The result indexes HouseCore's five-element `next` and `stats` arrays, so a new format needs
// both a case here and a larger array.
size_t formatIndex(AdFormat f) {
  switch (f) {
    case AdFormat::Banner: return 0;
    case AdFormat::MediumRectangle: return 1;
    case AdFormat::Interstitial: return 2;
    case AdFormat::Rewarded: return 3;
    case AdFormat::AppOpen: return 4;
  }
  return 0;
}

// The first reason that applies wins: before initialisation the answer is an internal error, even
// with failLoads on or an empty catalog.
std::optional<AdError> HouseCore::loadError() const {
  if (!initialised) return AdError{AdError::kInternal, "the ad service is not initialised yet"};
  if (failLoads) return AdError{AdError::kNoFill, "no fill (ads.house.fail_loads is on)"};
  if (catalog.cards.empty()) return AdError{AdError::kNoFill, "no fill: there are no house ads"};
  return std::nullopt;
}

// The catalog must not be empty, since the index is taken modulo its size; a banner's load checks
// loadError() first. With four cards, interstitials (index 2) get cards 2, 3, 0, 1 and then 2
// again.
const HouseAdCard& HouseCore::pick(AdFormat format) {
  size_t& n = next[formatIndex(format)];
  // Each format starts at a different card, so two ads on screen differ.
  const size_t i = (n++ + formatIndex(format)) % catalog.cards.size();
  return catalog.cards[i];
}

void HouseCore::noteRequest(AdFormat format, const std::string& unit, const AdRequest& request) {
  HouseFormatStats& s = stats[formatIndex(format)];
  s.unit = unit;
  ++s.requests;
  s.last = "loading";
  personalised = request.personalised;
}

// ---- Banners -----------------------------------------------------------------

HouseBanner::HouseBanner(std::shared_ptr<HouseCore> core, std::string unit, BannerSize size,
                         AdPosition position)
    : mCore(std::move(core)), mUnit(std::move(unit)), mSize(size), mPosition(position) {}

template <class Fn>
void HouseBanner::raise(Fn fn) {
  // The queued task does not keep the banner alive, and the destroyed flag is read when the task
  // runs, so destroy() also silences events already posted.
  mCore->raise([weak = weak_from_this(), fn] {
    if (auto b = weak.lock(); b && !b->mDestroyed) fn(b->events);
  });
}

void HouseBanner::load(const AdRequest& request) {
  if (mDestroyed || !mCore->screens) return;
  mCore->noteRequest(format(), mUnit, request);
  // loaded() is false from here until a new card arrives, and stays false if the load fails.
  mCard = nullptr;
  mCore->screens->afterLoadTime([weak = weak_from_this()] {
    auto b = weak.lock();
    // A banner destroyed during the wait counts as neither a fill nor a failure.
    if (!b || b->mDestroyed) return;
    HouseFormatStats& s = b->mCore->stats[formatIndex(b->format())];
    if (std::optional<AdError> e = b->mCore->loadError()) {
      ++s.failures;
      s.last = "failed: " + e->message;
      b->raise([e = *e](AdEvents& ev) {
        if (ev.onLoadFailed) ev.onLoadFailed(e);
      });
      return;
    }
    ++s.fills;
    s.last = "loaded";
    b->mCard = &b->mCore->pick(b->format());
    b->raise([](AdEvents& ev) {
      if (ev.onLoaded) ev.onLoaded();
    });
  });
}

void HouseBanner::destroy() {
  mDestroyed = true;
  mVisible = false;
}

void HouseBanner::impression() {
  raise([](AdEvents& ev) {
    if (ev.onImpression) ev.onImpression();
  });
}

void HouseBanner::clicked() {
  raise([](AdEvents& ev) {
    if (ev.onClick) ev.onClick();
  });
}

// ---- Full-screen ads -----------------------------------------------------------

HouseFullScreen::HouseFullScreen(std::shared_ptr<HouseCore> core, AdFormat format, HouseAdCard card,
                                 FullScreenAd& face)
    : mCore(std::move(core)), mFormat(format), mCard(std::move(card)), mFace(face) {}

template <class Fn>
void HouseFullScreen::raise(Fn fn) {
  mCore->raise([weak = weak_from_this(), fn] {
    if (auto a = weak.lock(); a && !a->mDestroyed) fn(*a, a->mFace.events);
  });
}

void HouseFullScreen::showNow(std::function<void(const Reward&)> onReward) {
  if (mDestroyed) return;
  std::optional<AdError> refused;
  if (mShown) refused = AdError{AdError::kNotReady, "this ad was shown already"};
  mShown = true;
  mOnReward = std::move(onReward);
  // An ad already refused as shown never reaches present().
  if (!refused && (!mCore->screens || !mCore->screens->present(shared_from_this())))
    refused = AdError{AdError::kNotReady, "another ad is on screen"};
  if (refused)
    raise([e = *refused](HouseFullScreen&, AdEvents& ev) {
      if (ev.onFailedToShow) ev.onFailedToShow(e);
    });
}

void HouseFullScreen::opened() {
  HouseFormatStats& s = mCore->stats[formatIndex(mFormat)];
  ++s.shows;
  s.last = "on screen: " + mCard.id;
  raise([](HouseFullScreen&, AdEvents& ev) {
    if (ev.onOpened) ev.onOpened();
    if (ev.onImpression) ev.onImpression();
  });
}

void HouseFullScreen::clicked() {
  raise([](HouseFullScreen&, AdEvents& ev) {
    if (ev.onClick) ev.onClick();
  });
}

// Pays at most once per ad. Interstitials and app-open ads pass a null callback, so they stop
// here.
void HouseFullScreen::earned() {
  if (mEarned || !mOnReward) return;
  mEarned = true;
  mCore->stats[formatIndex(mFormat)].last = "reward earned: " + mCard.id;
  raise([](HouseFullScreen& a, AdEvents&) { a.mOnReward(Reward{"reward", 1}); });
}

void HouseFullScreen::closed() {
  mCore->stats[formatIndex(mFormat)].last = "closed";
  raise([](HouseFullScreen&, AdEvents& ev) {
    if (ev.onClosed) ev.onClosed();
  });
}

}  // namespace engine::ads
