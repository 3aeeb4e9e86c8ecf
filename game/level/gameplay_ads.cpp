// gameplay: the ad requests the level makes at fixed points. Every wait here
// is in real time, so the routines run on while the game is paused.
#include "engine/core/log.hpp"
#include "game/ads/ad_routine.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/level/gameplay.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

namespace {
GoogleAdMobControllerM* ads() { return GoogleAdMobControllerM::Instance.get(); }
}  // namespace

Routine gameplay::IEShowAd(uint8_t adType) { return showAdRoutine(ctx(), adType, loadingAd); }

void gameplay::ShowAd(int adType) {
  startRoutine("IEShowAd", IEShowAd(static_cast<uint8_t>(adType & 0xff)));
}

Routine gameplay::showIntAd() {
  if (!networkReachable(ctx())) {
    log("Network is Not Available:");
    setActive(loadingAd, false);
    co_return;
  }
  log("Network is Available:");
  co_await realSeconds(1);
  if (ads()) ads()->ShowInterstitialAd();
  co_await realSeconds(1);
  setActive(loadingAd, false);
}

void gameplay::showIntAdf() { startRoutine("showIntAd", showIntAd()); }

Routine gameplay::showRectBanner() {
  co_await realSeconds(2);
  if (ads()) ads()->ShowRectBanner();
}

void gameplay::hideRectBanner() {
  if (ads()) ads()->HideRectBanner();
}

}  // namespace game
