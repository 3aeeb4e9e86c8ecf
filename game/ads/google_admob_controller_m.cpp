#include "game/ads/google_admob_controller_m.hpp"

#include "engine/services/config.hpp"
#include "game/level/gameplay.hpp"
#include "game/menu/scene_loadewr.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;
using namespace engine::services;

Ref<GoogleAdMobControllerM> GoogleAdMobControllerM::Instance;

void GoogleAdMobControllerM::awake() {
  if (Instance && Instance.get() != this) {
    // A later visit of the menu brings its own copy; the first one stays.
    destroy(object());
    return;
  }
  Instance = Ref<GoogleAdMobControllerM>(*this);
  if (!object().parent()) ctx().world.keepAcrossLoads(object());
}

void GoogleAdMobControllerM::start() {
  if (Instance.get() != this) return;
  AdService* ads = service();
  if (!ads) return;
  Ref<GoogleAdMobControllerM> self(*this);
  ads->initialize([self](const InitStatus& status) {
    if (!self) return;
    self->mInitialised = true;
    self->printLine("Ads initialised: " + status.provider + (status.ready ? "" : " (no ads)"));
    self->loadInterstitial();
    self->loadRewarded();
  });
}

void GoogleAdMobControllerM::onDestroy() {
  for (auto* b : {&mBanner, &mRectBanner})
    if (*b) (*b)->destroy();
  if (mInterstitial) mInterstitial->destroy();
  if (mRewarded) mRewarded->destroy();
  if (Instance.get() == this) Instance.reset();
}

AdService* GoogleAdMobControllerM::service() { return ctx().services.get<AdService>(); }

std::string GoogleAdMobControllerM::unitId(AdFormat format) {
  const Config& cfg = config(ctx());
  std::string set = cfg.getBool("ads.test_ads", true) ? "ads.test." : "ads.release.";
  switch (format) {
    case AdFormat::Banner:
    case AdFormat::MediumRectangle: return cfg.getString(set + "banner", "banner");
    case AdFormat::Interstitial: return cfg.getString(set + "interstitial", "interstitial");
    case AdFormat::Rewarded: return cfg.getString(set + "rewarded", "rewarded");
    case AdFormat::AppOpen: return cfg.getString(set + "app_open", "app_open");
  }
  return {};
}

AdRequest GoogleAdMobControllerM::request() {
  return {{config(ctx()).getString("ads.keyword", "game")}};
}

void GoogleAdMobControllerM::printLine(const std::string& line) {
  if (config(ctx()).getBool("ads.is_print", false)) log(line);
}

std::shared_ptr<Banner> GoogleAdMobControllerM::makeBanner(BannerSize size, bool showWhenLoaded) {
  AdService* ads = service();
  if (!ads) return nullptr;
  const Config& cfg = config(ctx());
  std::string where = cfg.getString(
      size == BannerSize::Standard ? "ads.banner_position" : "ads.rec_banner_position",
      size == BannerSize::Standard ? "top" : "bottom_left");
  AdPosition position = parseAdPosition(where).value_or(AdPosition::Top);
  auto banner = ads->createBanner(unitId(formatOf(size)), size, position);
  if (!banner) return nullptr;
  Ref<GoogleAdMobControllerM> self(*this);
  std::weak_ptr<Banner> weak = banner;
  banner->events.onLoaded = [self, weak, showWhenLoaded] {
    auto b = weak.lock();
    if (!self || !b) return;
    self->printLine("Banner loaded");
    if (showWhenLoaded) {
      b->show();
    } else {
      b->hide();
    }
  };
  banner->events.onLoadFailed = [self](const AdError& e) {
    if (self) self->printLine("Banner failed to load: " + e.toString());
  };
  banner->load(request());
  return banner;
}

void GoogleAdMobControllerM::ShowBanner() {
  if (mBanner) {
    mBanner->show();
    return;
  }
  mBanner = makeBanner(BannerSize::Standard,
                       config(ctx()).getBool("ads.show_banner_from_game_launching", false));
}

void GoogleAdMobControllerM::ShowRectBanner() {
  if (mRectBanner) {
    mRectBanner->show();
    return;
  }
  // A new rectangle is requested hidden; only a later call shows it.
  mRectBanner = makeBanner(BannerSize::MediumRectangle, false);
}

void GoogleAdMobControllerM::HideRectBanner() {
  if (mRectBanner) mRectBanner->hide();
}

void GoogleAdMobControllerM::loadInterstitial() {
  AdService* ads = service();
  if (!ads || mInterstitialLoading || (mInterstitial && mInterstitial->canShow())) return;
  mInterstitialLoading = true;
  Ref<GoogleAdMobControllerM> self(*this);
  ads->loadInterstitial(
      unitId(AdFormat::Interstitial), request(),
      [self](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
        if (!self) return;
        self->mInterstitialLoading = false;
        if (!ad) {
          self->printLine("Interstitial failed to load: " + (error ? error->toString() : "no ad"));
          return;
        }
        self->mInterstitial = ad;
        ad->events.onClosed = [self] {
          if (self) self->loadInterstitial();
        };
      });
}

void GoogleAdMobControllerM::loadRewarded() {
  AdService* ads = service();
  if (!ads || mRewardedLoading || (mRewarded && mRewarded->canShow())) return;
  mRewardedLoading = true;
  Ref<GoogleAdMobControllerM> self(*this);
  ads->loadRewarded(
      unitId(AdFormat::Rewarded), request(),
      [self](std::shared_ptr<RewardedAd> ad, std::optional<AdError> error) {
        if (!self) return;
        self->mRewardedLoading = false;
        if (!ad) {
          self->printLine("Rewarded ad failed to load: " + (error ? error->toString() : "no ad"));
          return;
        }
        self->mRewarded = ad;
        ad->events.onClosed = [self] {
          if (self) self->loadRewarded();
        };
      });
}

void GoogleAdMobControllerM::ShowInterstitialAd() {
  if (mInterstitial && mInterstitial->canShow()) {
    mInterstitial->show();
    return;
  }
  loadInterstitial();
}

void GoogleAdMobControllerM::ShowRewardedAd() {
  if (mRewarded && mRewarded->canShow()) {
    Ref<GoogleAdMobControllerM> self(*this);
    mRewarded->show([self](const Reward&) {
      if (self) self->rewardEarned();
    });
    return;
  }
  // Nothing ready: a load starts and this request brings no reward, ever.
  loadRewarded();
}

void GoogleAdMobControllerM::rewardEarned() {
  log("rewards Granted");
  Scene* active = ctx().world.activeScene();
  if (active && active->buildIndex() == 0) {
    if (SceneLoadewr::Instance) SceneLoadewr::Instance->reward();
    return;
  }
  if (gameplay* g = find<gameplay>()) {
    log("Receving Reward");
    g->reward();
  }
}

void GoogleAdMobControllerM::bind(ClassBuilder<GoogleAdMobControllerM>& b) {
  b.method("ShowBanner", &GoogleAdMobControllerM::ShowBanner)
      .method("ShowRectBanner", &GoogleAdMobControllerM::ShowRectBanner)
      .method("HideRectBanner", &GoogleAdMobControllerM::HideRectBanner)
      .method("ShowInterstitialAd", &GoogleAdMobControllerM::ShowInterstitialAd)
      .method("ShowRewardedAd", &GoogleAdMobControllerM::ShowRewardedAd);
}
GH_REGISTER_COMPONENT(GoogleAdMobControllerM);

}  // namespace game
