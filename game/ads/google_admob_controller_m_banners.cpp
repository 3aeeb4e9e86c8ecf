// GoogleAdMobControllerM: the standard banner and the medium rectangle. A
// banner whose load failed is asked for again after 30 s, then after twice
// as long each time up to 8 minutes, and at once on the next show request.
#include <algorithm>

#include "engine/core/log.hpp"
#include "game/ads/google_admob_controller_m.hpp"

namespace game {

using namespace engine;
using namespace engine::services;

namespace {
constexpr double kBannerRetryFirst = 30;  // seconds of real time
constexpr double kBannerRetryCap = 480;
}  // namespace

// Both formats use the same unit id and differ in size and position only. The result is null when
// the service, the initialisation, the unit id or the banner itself is missing, so callers test it
// before loading.
std::shared_ptr<Banner> GoogleAdMobControllerM::makeBanner(AdFormat format) {
  AdService* ads = service();
  if (!ads || !mInitialised || unitMissing(format, currentIds.BannerId)) return nullptr;
  const bool standard = format == AdFormat::Banner;
  auto banner = ads->createBanner(currentIds.BannerId,
                                  standard ? BannerSize::Standard : BannerSize::MediumRectangle,
                                  standard ? BannerAdPosition : RecBannerAdPosition);
  if (!banner) return nullptr;
  // The handlers are in place before the caller starts the load, so its outcome cannot be missed.
  attachEvents(banner->events, format, banner);
  // A new banner does not inherit the failure count or the pending retry of the one it replaces.
  slot(format) = {};
  return banner;
}

void GoogleAdMobControllerM::RequestBannerAd() {
  if (bannerView) bannerView->destroy();
  bannerView = makeBanner(AdFormat::Banner);
  if (!bannerView) return;
  // The load follows the assignment to bannerView, because isCurrent() drops the events of a
  // banner the member does not hold.
  bannerView->load(CreateAdRequest());
  if (!ShowBannerFromGameLaunching) bannerView->hide();
}

void GoogleAdMobControllerM::RequestRectBannerAd() {
  if (recBannerView) recBannerView->destroy();
  recBannerView = makeBanner(AdFormat::MediumRectangle);
  if (!recBannerView) return;
  recBannerView->load(CreateAdRequest());
  recBannerView->hide();
}

void GoogleAdMobControllerM::ShowBanner() {
  if (!mInitialised) {
    // Asked for before the service is ready: carried out once it is.
    mWantBanner = true;
    return;
  }
  if (!bannerView) {
    RequestBannerAd();
    return;
  }
  if (slot(AdFormat::Banner).failed) {
    // The load below takes the place of the scheduled retry. Left set, the time would make
    // retryBanners() load a second time.
    slot(AdFormat::Banner).retryAt = -1;
    bannerView->load(CreateAdRequest());
  }
  bannerView->show();
}

void GoogleAdMobControllerM::HideBanner() {
  // Also withdraws a show that was asked for before initialisation.
  mWantBanner = false;
  if (bannerView) bannerView->hide();
}

void GoogleAdMobControllerM::DestroyBannerAd() {
  mWantBanner = false;
  if (bannerView) bannerView->destroy();
  bannerView.reset();
  slot(AdFormat::Banner) = {};
}

void GoogleAdMobControllerM::ShowRectBanner() {
  if (!mInitialised) {
    mWantRect = true;
    return;
  }
  if (recBannerView) {
    if (slot(AdFormat::MediumRectangle).failed) {
      slot(AdFormat::MediumRectangle).retryAt = -1;
      recBannerView->load(CreateAdRequest());
    }
    recBannerView->show();
    return;
  }
  RequestRectBannerAd();
  if (ShowBannerFromGameLaunching && !bannerView) RequestBannerAd();
}

void GoogleAdMobControllerM::HideRectBanner() {
  mWantRect = false;
  if (recBannerView) recBannerView->hide();
}

// The whole slot is replaced, so the failure count goes too and a later failure starts again from
// the shortest wait.
void GoogleAdMobControllerM::bannerLoaded(AdFormat format) { slot(format) = {.loaded = true}; }

void GoogleAdMobControllerM::bannerFailed(AdFormat format) {
  BannerSlot& s = slot(format);
  s.loaded = false;
  s.failed = true;
  ++s.failures;
  // A provider that has no ads at all (ads turned off) is not asked again.
  if (!mProviderReady) return;
  double wait = kBannerRetryFirst;
  // The first failure skips the loop and waits 30 s. The second waits 60, the third 120, the
  // fourth 240, and from the fifth on it stays at 480.
  for (int i = 1; i < s.failures && wait < kBannerRetryCap; ++i) wait *= 2;
  // With 30 and 480 the doubling lands exactly on the cap. This line keeps the limit if either
  // constant changes to a value that would overshoot.
  wait = std::min(wait, kBannerRetryCap);
  // Real time is used because the level's time scale is set to 0 under a full-screen ad.
  s.retryAt = time().realTime() + wait;
  logDebug(fmt::format("{} failed to load ({} in a row): asked for again in {:.0f} s",
                       toString(format), s.failures, wait));
}

void GoogleAdMobControllerM::retryBanners() {
  const double now = time().realTime();
  for (AdFormat f : {AdFormat::Banner, AdFormat::MediumRectangle}) {
    BannerSlot& s = slot(f);
    const auto& view = f == AdFormat::Banner ? bannerView : recBannerView;
    // A negative retryAt means that nothing is scheduled.
    if (s.retryAt < 0 || now < s.retryAt) continue;
    // Cleared before the load, so one failure leads to one retry. If that fails too,
    // bannerFailed() sets the next time.
    s.retryAt = -1;
    if (view) view->load(CreateAdRequest());
  }
}

// Zero means either that no retry is scheduled or that one is due and retryBanners() has not yet
// run.
double GoogleAdMobControllerM::bannerRetryIn(AdFormat format) const {
  const BannerSlot& s = slot(format);
  return s.retryAt < 0 ? 0 : std::max(0.0, s.retryAt - time().realTime());
}

}  // namespace game
