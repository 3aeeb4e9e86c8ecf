/*
 * Passes a screen's ad request on to the live ad controller, found through Instance; without one,
 * the request is dropped.
 */
#include "game/ads/ad_routine.hpp"

#include "engine/core/log.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

Routine showAdRoutine(Context& ctx, uint8_t adType, Ref<SceneObject> loadingAd) {
  if (!networkReachable(ctx)) {
    log("No Internet");
    co_return;
  }
  if (adType == 1) {
    if (auto* ads = GoogleAdMobControllerM::Instance.get()) ads->ShowRewardedAd();
    co_return;
  }
  if (adType != 0) co_return;
  setActive(loadingAd, true);
  co_await realSeconds(1);
  setActive(loadingAd, false);
  // Looked up only after the wait, since the controller may come or go during that second.
  if (auto* ads = GoogleAdMobControllerM::Instance.get()) {
    ads->ShowInterstitialAd();
    ads->ShowRectBanner();
  }
}

}  // namespace game
