// NoAdService: the ad service of a build without ads. It never has an ad:
// initialisation completes ("none", not ready), every load fails a frame
// later with "no fill", shows do nothing, no reward ever comes, and the
// inspector reports that there is none. The game runs unchanged on it —
// the path of a player who is offline. It is what the runtime provides until
// the game installs its house ads, and what a player gets who turns ads off
// in the settings file (ads.enabled = false). It answers on the main thread.
//
// Threading: as AdService.
#pragma once

#include "engine/services/ads.hpp"

namespace engine::services {

class NoAdService : public AdService {
 public:
  explicit NoAdService(std::shared_ptr<MainThreadExecutor> executor);

  void initialize(std::function<void(const InitStatus&)> onComplete) override;
  std::shared_ptr<Banner> createBanner(std::string unitId, BannerSize size,
                                       AdPosition position) override;
  void loadInterstitial(std::string unitId, const AdRequest& request,
                        AdLoadCallback<InterstitialAd> onLoaded) override;
  void loadRewarded(std::string unitId, const AdRequest& request,
                    AdLoadCallback<RewardedAd> onLoaded) override;
  void loadAppOpen(std::string unitId, ScreenOrientation orientation, const AdRequest& request,
                   AdLoadCallback<AppOpenAd> onLoaded) override;
  void openInspector(std::function<void(std::optional<AdError>)> onDone) override;

  static AdError noFill() { return {AdError::kNoFill, "no fill"}; }
};

}  // namespace engine::services
