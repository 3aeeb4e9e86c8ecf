// GoogleAdMobControllerM: the event table — what each ad's events print and
// raise, word for word per format — and what the full-screen ads' opening,
// closing and failing to show lead to.
#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "game/ads/google_admob_controller_m.hpp"

namespace game {

using namespace engine;
using namespace engine::services;

namespace {

// The messages of each format. Full-screen ads report their loads through the
// load callback (loaded, failed with an error, failed with neither).
// clang-format off
constexpr struct {
  AdFormat format;
  // The null entries belong to the banner rows: banners have no load callback that ends with
  // neither ad nor error, and attachEvents() gives them no failed-to-show handler. Code that reads
  // loadFailedNoAd or failedToShow must therefore be sure it has a full-screen format, since a
  // std::string cannot be made from null.
  const char *loaded, *loadFailed, *loadFailedNoAd, *impression, *click, *opened, *closed,
      *failedToShow, *paid;
} kTable[] = {
    {AdFormat::Banner, "Banner ad loaded.", "Banner ad failed to load with error: ", nullptr,
     "Banner ad recorded an impression.", "Banner ad recorded a click.", "Banner ad opening.",
     "Banner ad closed.", nullptr, "Banner ad received a paid event."},
    {AdFormat::MediumRectangle, "Rec Banner ad loaded.", "Rec Banner ad failed to load with error: ",
     nullptr, "Rec Banner ad recorded an impression.", "Rec Banner ad recorded a click.",
     "Rec Banner ad opening.", "Rec Banner ad closed.", nullptr,
     "Rec Banner ad received a paid event."},
    {AdFormat::Interstitial, "Interstitial ad loaded.",
     "Interstitial ad failed to load with error: ", "Interstitial ad failed to load.",
     "Interstitial ad recorded an impression.", "Interstitial ad recorded a click.",
     "Interstitial ad opening.", "Interstitial ad closed.",
     "Interstitial ad failed to show with error: ", "Interstitial ad received a paid event."},
    {AdFormat::Rewarded, "Rewarded ad loaded.", "Rewarded ad failed to load with error: ",
     "Rewarded ad failed to load.", "Rewarded ad recorded an impression.",
     "Rewarded ad recorded a click.", "Rewarded ad opening.", "Rewarded ad closed.",
     "Rewarded ad failed to show with error: ", "Rewarded ad received a paid event."},
    {AdFormat::AppOpen, "App Open ad loaded. Please background the app and return.",
     "App open ad failed to load with error: ", "App open ad failed to load.",
     "App open ad recorded an impression.", "App open ad recorded a click.",
     "App open ad opened.", "App open ad closed.", "App open ad failed to show with error: ",
     "App open ad received a paid event."},
};
// clang-format on

const auto& texts(AdFormat format) {
  // A format without a row gets the banner texts, so the reference is valid for every input. The
  // table is static, which lets event handlers keep a pointer to a row.
  for (const auto& row : kTable)
    if (row.format == format) return row;
  return kTable[0];
}

// Compares ownership rather than addresses, so two pointers to one ad match even when their types
// differ. An empty pointer matches nothing, not even another empty one.
bool sameAd(const std::shared_ptr<void>& a, const std::shared_ptr<void>& b) {
  return a && b && !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

std::string GoogleAdMobControllerM::loadMessage(AdFormat format, bool gotAd,
                                                const std::optional<AdError>& error) {
  const auto& t = texts(format);
  // An error decides the message even if gotAd is true.
  if (error) return t.loadFailed + error->message;
  return gotAd ? t.loaded : t.loadFailedNoAd;
}

// A banner value of 1200 in USD gives "Banner ad received a paid event. (currency: USD, value:
// 1200)".
std::string GoogleAdMobControllerM::paidMessage(AdFormat format, const AdValue& value) {
  // The paid line closes its parenthesis.
  return fmt::format("{} (currency: {}, value: {})", texts(format).paid, value.currencyCode,
                     value.value);
}

// A full-screen ad counts as current in two places, since a replacement may already be loaded
// while the earlier one is still on screen and has its closing to report.
bool GoogleAdMobControllerM::isCurrent(AdFormat format, const std::shared_ptr<void>& ad) const {
  switch (format) {
    case AdFormat::Banner: return sameAd(bannerView, ad);
    case AdFormat::MediumRectangle: return sameAd(recBannerView, ad);
    case AdFormat::Interstitial: return sameAd(interstitialAd, ad) || sameAd(mOnScreen[0], ad);
    case AdFormat::Rewarded: return sameAd(rewardedAd, ad) || sameAd(mOnScreen[1], ad);
    case AdFormat::AppOpen: return sameAd(appOpenAd, ad) || sameAd(mOnScreen[2], ad);
  }
  return false;
}

// The ad is passed as a weak pointer because the handlers are stored in the ad's own events: a
// shared pointer captured there would keep the ad alive for good.
void GoogleAdMobControllerM::attachEvents(AdEvents& events, AdFormat format,
                                          const std::weak_ptr<void>& which) {
  Ref<GoogleAdMobControllerM> self(*this);
  auto post = mainThread();
  // Each event comes to the main thread, and counts only while it is from an
  // ad this controller still has: a replaced or destroyed ad says nothing.
  auto on = [self, post, format, which](auto&& fn) {
    // The arguments are captured by value, as the posted call runs after the service's callback
    // may have returned and its references ended.
    return [self, post, format, which, fn](auto... args) {
      post([self, format, which, fn, args...] {
        // The test is made when the posted call runs, not when the event fires, so an ad replaced
        // in between is silenced too. If the ad no longer exists, lock() gives null and
        // isCurrent() returns false.
        if (self && self->isCurrent(format, which.lock())) fn(*self, args...);
      });
    };
  };
  const auto* t = &texts(format);
  const bool banner = format == AdFormat::Banner || format == AdFormat::MediumRectangle;
  // Full-screen ads get no load handlers here, because loadAnswer() already handles the outcome of
  // their loads.
  if (banner) {
    events.onLoaded = on([format, t](GoogleAdMobControllerM& c) {
      c.PrintStatus(t->loaded);
      // The slot is updated before the event is raised, so a listener that asks for state() sees
      // the banner as loaded.
      c.bannerLoaded(format);
      c.raise(c.OnAdLoadedEvent, "OnAdLoadedEvent");
    });
    events.onLoadFailed = on([format, t](GoogleAdMobControllerM& c, const AdError& e) {
      c.PrintStatus(t->loadFailed + e.message);
      // As with a successful load, the slot and its retry time are settled before listeners hear
      // of the failure.
      c.bannerFailed(format);
      c.raise(c.OnAdFailedToLoadEvent, "OnAdFailedToLoadEvent");
    });
  }
  events.onImpression = on([t](GoogleAdMobControllerM& c) { c.PrintStatus(t->impression); });
  events.onClick = on([t](GoogleAdMobControllerM& c) { c.PrintStatus(t->click); });
  events.onOpened = on([format, banner, t](GoogleAdMobControllerM& c) {
    c.PrintStatus(t->opened);
    c.raise(c.OnAdOpeningEvent, "OnAdOpeningEvent");
    if (!banner) c.onFullScreenOpened(format);
  });
  events.onClosed = on([format, banner, t](GoogleAdMobControllerM& c) {
    c.PrintStatus(t->closed);
    c.raise(c.OnAdClosedEvent, "OnAdClosedEvent");
    // The on-screen slot is cleared after the raise, so OnAdClosedEvent goes out while the ad
    // still counts as showing.
    if (!banner) c.onFullScreenClosed(format);
  });
  if (!banner)
    events.onFailedToShow = on([format, t](GoogleAdMobControllerM& c, const AdError& e) {
      c.PrintStatus(t->failedToShow + e.message);
      c.onFullScreenFailedToShow(format);
    });
  events.onPaid = on([format](GoogleAdMobControllerM& c, const AdValue& v) {
    c.PrintStatus(paidMessage(format, v));
  });
}

// The format does not matter, as each full-screen ad stops the level in the same way. A level
// already at time scale 0 is left alone, so the saved scale is never overwritten with 0.
void GoogleAdMobControllerM::onFullScreenOpened(AdFormat) { holdLevelWhileAdShows(); }

// Must be called with a full-screen format only: fullScreenIndex() maps a banner to the app-open
// slot, which would then be cleared.
void GoogleAdMobControllerM::onFullScreenClosed(AdFormat format) {
  // Cleared before the next request, because the interstitial and app-open requests spare an ad
  // that is still on screen. With the slot empty they destroy the spent one.
  mOnScreen[fullScreenIndex(format)].reset();
  // The level runs on only when no full-screen ad is left in any of the three slots.
  if (!mOnScreen[0] && !mOnScreen[1] && !mOnScreen[2]) releaseLevel();
  // The replacement is asked for at once. If a load of that format is already running, the request
  // returns without doing anything.
  switch (format) {
    case AdFormat::Interstitial: RequestAndLoadInterstitialAd(); break;
    case AdFormat::Rewarded: RequestAndLoadRewardedAd(); break;
    case AdFormat::AppOpen: RequestAndLoadAppOpenAd(); break;
    default: break;
  }
}

void GoogleAdMobControllerM::onFullScreenFailedToShow(AdFormat format) {
  // The ad is spent: nothing came on screen, and the next request needs a new one.
  onFullScreenClosed(format);
  if (format == AdFormat::Rewarded) tellNoVideo();
}

}  // namespace game
