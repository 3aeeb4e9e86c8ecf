// HouseAdService: the ad service the program ships with. It serves the
// game's own ads (house_ad_catalog.hpp) in every format and draws them with
// the UI's widgets on a canvas above everything else (HouseAdScreens):
//
//   banner         a strip at its position, a new card every half minute
//   rectangle      a 6:5 card at its position (the pause and menu screens)
//   interstitial   full screen; its close button comes after a few seconds
//   rewarded       full screen, plays for its length with a countdown and
//                  pays only when watched to the end (leaving early asks first)
//   app open       a welcome-back screen with a card and a continue button
//
// It behaves as a network SDK does: loads take a moment and can fail (the
// settings' ads.house.fail_loads makes every one fail: tests, a player who
// wants none gets ads.enabled = false and the NoAdService instead), and every
// answer, event and reward comes from the service's own thread, so the game's
// hand-over to the main thread is the real one. A tap on an app's button
// opens its store page (URL opener: addresses of the settings file only).
//
// Headless runs wait for that thread at the start of each frame, so that a
// run with the same inputs takes the same frames.
//
//   engine::ads::installHouseAds(rt, headless);   // the program's start
//
// Threading: as AdService (main thread; answers on the service's thread).
#pragma once

#include <memory>
#include <string>

#include "engine/ads/house_ad_catalog.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/services/ads.hpp"
#include "engine/services/config.hpp"

namespace engine::services {
class ProviderThread;
}

namespace engine::ads {

class HouseAdScreens;
struct HouseCore;

struct HouseAdSettings {
  std::string catalogFile = "ads/house_ads.json";
  bool failLoads = false;           // ads.house.fail_loads: every load fails with "no fill"
  double loadSeconds = 0.4;         // ads.house.load_seconds: how long a load takes
  double rewardedSeconds = 15;      // ads.house.rewarded_seconds: the rewarded ad's length
  double closeAfterSeconds = 5;     // ads.house.close_after_seconds: an interstitial's wait
  double bannerRotateSeconds = 30;  // ads.house.banner_rotate_seconds: a new card this often
  bool waitForProvider = false;     // headless: each frame waits for the service's thread
  static HouseAdSettings fromConfig(const services::Config& config);
};

class HouseAdService : public services::AdService {
 public:
  HouseAdService(Runtime& rt, std::shared_ptr<services::MainThreadExecutor> executor,
                 HouseAdSettings settings);
  ~HouseAdService() override;

  void initialize(std::function<void(const services::InitStatus&)> onComplete) override;
  std::shared_ptr<services::Banner> createBanner(std::string unitId, services::BannerSize size,
                                                 services::AdPosition position) override;
  void loadInterstitial(std::string unitId, const services::AdRequest& request,
                        services::AdLoadCallback<services::InterstitialAd> onLoaded) override;
  void loadRewarded(std::string unitId, const services::AdRequest& request,
                    services::AdLoadCallback<services::RewardedAd> onLoaded) override;
  void loadAppOpen(std::string unitId, services::ScreenOrientation orientation,
                   const services::AdRequest& request,
                   services::AdLoadCallback<services::AppOpenAd> onLoaded) override;
  void openInspector(std::function<void(std::optional<services::AdError>)> onDone) override;

  // Tests and the inspector.
  void setFailLoads(bool on);
  HouseAdScreens& screens();
  const HouseAdSettings& settings() const;

 private:
  std::shared_ptr<HouseCore> mCore;
  std::shared_ptr<HouseAdScreens> mScreens;
  std::unique_ptr<services::ProviderThread> mThread;
};

// Provides the program's ad service: the house ads, or with ads.enabled =
// false the NoAdService. `headless`: frames wait for the service's thread.
void installHouseAds(Runtime& rt, bool headless);

}  // namespace engine::ads
