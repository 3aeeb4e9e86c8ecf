// GoogleAdMobControllerM: the app-open ad (shown on the return to the
// foreground, good for four hours after it loaded, then replaced) and the
// ad service's inspector.
#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "game/ads/google_admob_controller_m.hpp"

namespace game {

using namespace engine;
using namespace engine::services;

namespace {
// Slot of the app-open ad in mLoading, mOnScreen and mHeld. It has to stay equal to what
// fullScreenIndex() returns for AppOpen.
constexpr size_t kAppOpen = 2;

// Both the expiry time and the test against it come from here, so they are read from the same
// clock as long as the LocalClock registration does not change.
LocalClock::TimePoint localNow(Context& ctx) {
  if (auto* clock = ctx.services.get<LocalClock>()) return clock->now();
  return std::chrono::system_clock::now();
}
}  // namespace

void GoogleAdMobControllerM::RequestAndLoadAppOpenAd() {
  AdService* ads = service();
  if (!ads || !mInitialised || mLoading[kAppOpen]) return;
  PrintStatus("Requesting App Open ad.");
  DestroyAppOpenAd();
  if (unitMissing(AdFormat::AppOpen, currentIds.AppOpenId)) return;
  // Set before the call goes out, so a second request made while this load is pending stops at the
  // guard above.
  mLoading[kAppOpen] = true;
  ads->loadAppOpen(currentIds.AppOpenId, ScreenOrientation::LandscapeLeft, CreateAdRequest(),
                   loadAnswer<AppOpenAd>(AdFormat::AppOpen, [](auto& c, auto ad) {
                     c.appOpenAd = std::move(ad);
                     // The lifetime counts from the handling of the answer, not from the request,
                     // so a slow load costs the ad none of its time.
                     c.appOpenExpireTime = localNow(c.ctx()) + APPOPEN_TIMEOUT;
                   }));
}

bool GoogleAdMobControllerM::IsAppOpenAdAvailable() const {
  return appOpenAd && appOpenAd->canShow() && localNow(ctx()) < appOpenExpireTime;
}

void GoogleAdMobControllerM::OnAppStateChanged(AppState state) {
  log(fmt::format("App State is {}", toString(state)));
  // The component may be gone by the time the posted call runs, so the Ref is tested there again.
  Ref<GoogleAdMobControllerM> self(*this);
  if (AdService* ads = service())
    ads->runOnMainThread([self, state] {
      if (self && state == AppState::Foreground) self->ShowAppOpenAd();
    });
}

void GoogleAdMobControllerM::ShowAppOpenAd() {
  // One full-screen ad at a time: 0 is the interstitial and 1 the rewarded ad.
  if (mOnScreen[kAppOpen] || mOnScreen[0] || mOnScreen[1]) return;
  if (!IsAppOpenAdAvailable()) {
    // An expired one is dropped and a fresh one asked for, for the next return.
    if (appOpenAd && localNow(ctx()) >= appOpenExpireTime) {
      PrintStatus("App open ad expired: a new one is requested.");
      RequestAndLoadAppOpenAd();
    }
    return;
  }
  // A blocked ad stays loaded with its mHeld flag set, and showHeld() calls this method again
  // later.
  if (blockedForPlayer(AdFormat::AppOpen)) return;
  // Recorded before show(), so that isCurrent() accepts the ad's events even if appOpenAd is
  // replaced while it is on screen.
  mOnScreen[kAppOpen] = appOpenAd;
  appOpenAd->show();
}

void GoogleAdMobControllerM::DestroyAppOpenAd() {
  // An ad still on screen is only let go of here: mOnScreen keeps it alive until its closing is
  // handled.
  if (appOpenAd && appOpenAd != mOnScreen[kAppOpen]) appOpenAd->destroy();
  appOpenAd.reset();
  mHeld[kAppOpen] = false;
}

void GoogleAdMobControllerM::OpenAdInspector() {
  AdService* ads = service();
  if (!ads) return;
  Ref<GoogleAdMobControllerM> self(*this);
  auto post = mainThread();
  ads->openInspector([self, post](const std::optional<AdError>& error) {
    post([self, error] {
      if (!self) return;
      self->PrintStatus(error ? "ad Inspector failed to open with error: " + error->toString()
                              : std::string("Ad Inspector opened successfully."));
    });
  });
}

}  // namespace game
