// GoogleAdMobControllerM: the one ad controller of the game. It lives on an
// object of the menu scene, survives every later load, and is the only code
// that talks to the ad service. The screens call its request operations,
// which return at once; no caller learns whether an ad was shown. When the
// player earns the reward of a rewarded ad, the controller hands it over to
// the menu's SceneLoadewr.Instance (menu scene) or to the scene's gameplay.
#pragma once

#include <memory>
#include <string>

#include "engine/core/core.hpp"
#include "engine/services/ads.hpp"

namespace game {

class GoogleAdMobControllerM : public engine::Behaviour {
 public:
  // The live controller; a second one (a later menu visit) removes itself.
  static engine::Ref<GoogleAdMobControllerM> Instance;

  void awake() override;
  void start() override;
  void onDestroy() override;

  // The request surface the screens rely on.
  void ShowBanner();
  void ShowRectBanner();
  void HideRectBanner();
  void ShowInterstitialAd();
  void ShowRewardedAd();

  // What the reward of a rewarded ad does: passes it to the current screen.
  void rewardEarned();

  static void bind(engine::ClassBuilder<GoogleAdMobControllerM>& b);

 private:
  engine::services::AdService* service();
  std::string unitId(engine::services::AdFormat format);
  engine::services::AdRequest request();
  void printLine(const std::string& line);
  std::shared_ptr<engine::services::Banner> makeBanner(engine::services::BannerSize size,
                                                       bool showWhenLoaded);
  void loadInterstitial();
  void loadRewarded();

  bool mInitialised = false;
  std::shared_ptr<engine::services::Banner> mBanner, mRectBanner;
  std::shared_ptr<engine::services::InterstitialAd> mInterstitial;
  std::shared_ptr<engine::services::RewardedAd> mRewarded;
  bool mInterstitialLoading = false, mRewardedLoading = false;
};

}  // namespace game
