/*
 * Serves the game's own ads behind the AdService interface and decides at start-up whether they or
 * the NoAdService are provided. The service, its screens and the ads it hands out share one
 * HouseCore with the catalog, the settings and the counts per format. A load is counted at once,
 * waits in HouseAdScreens for its load time, and then becomes an ad or an error that is passed to
 * the caller through the core's raise(). initialize() must have run before loads can find cards,
 * since it fills the catalog.
 */
#include "engine/ads/house_ad_service.hpp"

#include <fmt/format.h>

#include "engine/ads/house_ad_screens.hpp"
#include "engine/ads/house_ads.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"
#include "engine/services/main_thread.hpp"
#include "engine/services/no_ad_service.hpp"

namespace engine::ads {

using namespace services;

// Starts from the struct's defaults, so a missing key keeps its default. The catalog's file name
// and waitForProvider are not read from the settings; installHouseAds sets the latter.
HouseAdSettings HouseAdSettings::fromConfig(const Config& config) {
  HouseAdSettings s;
  auto seconds = [&](const char* key, double fallback, double most) {
    double v = config.getFloat(key, fallback);
    // A value out of range is replaced by the default, not clamped: 200 for the rewarded length
    // gives 15, not 120. The test is written as a negation so that NaN, which fails both
    // comparisons, is refused too.
    if (!(v >= 0 && v <= most)) {
      warnf("{} = {} is not a time from 0 to {} s: {} is used", key, v, most, fallback);
      return fallback;
    }
    return v;
  };
  s.failLoads = config.getBool("ads.house.fail_loads", false);
  s.loadSeconds = seconds("ads.house.load_seconds", s.loadSeconds, 60);
  s.rewardedSeconds = seconds("ads.house.rewarded_seconds", s.rewardedSeconds, 120);
  s.closeAfterSeconds = seconds("ads.house.close_after_seconds", s.closeAfterSeconds, 30);
  s.bannerRotateSeconds = seconds("ads.house.banner_rotate_seconds", s.bannerRotateSeconds, 3600);
  return s;
}

HouseAdService::HouseAdService(Runtime& rt, std::shared_ptr<MainThreadExecutor> executor,
                               HouseAdSettings settings)
    : AdService(std::move(executor)),
      mCore(std::make_shared<HouseCore>(rt, std::move(settings))),
      mThread(std::make_unique<ProviderThread>("house-ads")) {
  mScreens = std::make_shared<HouseAdScreens>(rt, mCore);
  rt.addModule(mScreens);
  // The core holds plain pointers to the screens and the thread, which do not keep them alive; the
  // destructor has to clear both.
  mCore->screens = mScreens.get();
  mCore->thread = mThread.get();
}

HouseAdService::~HouseAdService() {
  // The ads may outlive the service: from now on they say nothing. The
  // thread is owned here, not by the core, whose last owner may let go of
  // it on that very thread.
  mCore->thread = nullptr;
  mCore->screens = nullptr;
  mThread.reset();
}

void HouseAdService::initialize(std::function<void(const InitStatus&)> onComplete) {
  HouseCore& c = *mCore;
  // The catalog is read on the first call only; later calls report the same cards again.
  if (!c.initialised) {
    const Config* config = c.rt.services().get<Config>();
    // Without a Config there are no store addresses, so the list is empty and app cards have no
    // link to point to.
    c.catalog = HouseAdCatalog::load(
        c.rt.services().require<AssetLibrary>(), c.settings.catalogFile,
        config ? outboundLinks(*config).promotedApps : std::vector<std::string>{});
    c.initialised = true;
  }
  InitStatus status{"house", !c.catalog.cards.empty(),
                    fmt::format("{} house ads, {} of them promoted apps{}", c.catalog.cards.size(),
                                c.catalog.apps(),
                                c.failLoads ? "; every load fails (ads.house.fail_loads)" : "")};
  // The callback does not run inside this call; it is handed to raise() with its own copy of the
  // status.
  if (onComplete) c.raise([cb = std::move(onComplete), status] { cb(status); });
}

std::shared_ptr<Banner> HouseAdService::createBanner(std::string unitId, BannerSize size,
                                                     AdPosition position) {
  auto b = std::make_shared<HouseBanner>(mCore, std::move(unitId), size, position);
  // The screens keep only a weak pointer, so the caller's shared pointer decides how long the
  // banner lives.
  mScreens->track(b);
  return b;
}

namespace {
// Made is the house class to create and Ad the interface the callback expects. All three
// full-screen formats take this path and differ only in those types and the format.
template <class Made, class Ad>
void loadFullScreen(const std::shared_ptr<HouseCore>& core, AdFormat format,
                    const std::string& unit, const AdRequest& request,
                    AdLoadCallback<Ad> onLoaded) {
  // Requests are counted now, fills and failures when the load comes due, so the first number can
  // be ahead of the sum of the other two while loads wait.
  core->noteRequest(format, unit, request);
  core->screens->afterLoadTime([core, format, cb = std::move(onLoaded)] {
    HouseFormatStats& s = core->stats[formatIndex(format)];
    // The error is asked for when the load comes due, not when it was requested, so a change made
    // in between still decides the outcome.
    if (std::optional<AdError> e = core->loadError()) {
      ++s.failures;
      s.last = "failed: " + e->message;
      core->raise([cb, e = *e] {
        // The callback is tested here and not at the start, so a load without one still counts in
        // the statistics.
        if (cb) cb(nullptr, e);
      });
      return;
    }
    ++s.fills;
    s.last = "loaded";
    // The card is picked at this moment, and the ad then keeps it for its life. The pointer is
    // held as the interface type the callback takes.
    std::shared_ptr<Ad> ad = std::make_shared<Made>(core, format, core->pick(format));
    core->raise([cb, ad] {
      if (cb) cb(ad, std::nullopt);
    });
  });
}
}  // namespace

void HouseAdService::loadInterstitial(std::string unitId, const AdRequest& request,
                                      AdLoadCallback<InterstitialAd> onLoaded) {
  loadFullScreen<HouseInterstitial>(mCore, AdFormat::Interstitial, unitId, request,
                                    std::move(onLoaded));
}

void HouseAdService::loadRewarded(std::string unitId, const AdRequest& request,
                                  AdLoadCallback<RewardedAd> onLoaded) {
  loadFullScreen<HouseRewarded>(mCore, AdFormat::Rewarded, unitId, request, std::move(onLoaded));
}

// The orientation is left unnamed because the house ads do not use it.
void HouseAdService::loadAppOpen(std::string unitId, ScreenOrientation, const AdRequest& request,
                                 AdLoadCallback<AppOpenAd> onLoaded) {
  loadFullScreen<HouseAppOpen>(mCore, AdFormat::AppOpen, unitId, request, std::move(onLoaded));
}

void HouseAdService::openInspector(std::function<void(std::optional<AdError>)> onDone) {
  mScreens->openInspector();
  // Raised as soon as the panel has been built, not when the developer closes it.
  if (onDone) mCore->raise([cb = std::move(onDone)] { cb(std::nullopt); });
}

void HouseAdService::setFailLoads(bool on) { mCore->failLoads = on; }
HouseAdScreens& HouseAdService::screens() { return *mScreens; }
const HouseAdSettings& HouseAdService::settings() const { return mCore->settings; }

void installHouseAds(Runtime& rt, bool headless) {
  auto* config = rt.services().get<Config>();
  auto* exec = rt.findModule<MainThreadExecutor>();
  // A module that was found belongs to the runtime, so the shared pointer gets a deleter that does
  // nothing; the default one would destroy the executor a second time.
  std::shared_ptr<MainThreadExecutor> executor =
      exec ? std::shared_ptr<MainThreadExecutor>(exec, [](MainThreadExecutor*) {})
           : MainThreadExecutor::install(rt);
  // Without a Config the ads are on, with the default settings.
  if (config && !config->getBool("ads.enabled", true)) {
    log("Ads are off (ads.enabled = false in the settings file)");
    // A service is provided in this case too, so code that looks up AdService finds one whether
    // ads are on or off.
    rt.services().provide<AdService>(std::make_shared<NoAdService>(executor));
    return;
  }
  HouseAdSettings s = config ? HouseAdSettings::fromConfig(*config) : HouseAdSettings{};
  s.waitForProvider = headless;
  rt.services().provide<AdService>(
      std::make_shared<HouseAdService>(rt, std::move(executor), std::move(s)));
}

}  // namespace engine::ads
