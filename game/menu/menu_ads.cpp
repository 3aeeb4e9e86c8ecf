// Menu: starting a play (loading panel, interstitial, the wait, the load with
// its bar and a tip), the ad requests, and the rewards of rewarded ads.
#include "engine/core/log.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/ad_routine.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/level/objective_table.hpp"
#include "game/level/progress.hpp"
#include "game/menu/light_items.hpp"
#include "game/menu/menu.hpp"
#include "game/menu/scene_loadewr.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;
namespace keys = progress;

namespace {
GoogleAdMobControllerM* ads() { return GoogleAdMobControllerM::Instance.get(); }
constexpr double kLoadDelay = 2.5;  // seconds from START to the load: the interstitial's time
}  // namespace

// ---------------------------------------------------------------------------
// Starting a play

void Menu::StartGame() {
  // Every objective is cleared: there is no play to start until a new game.
  if (progress::read(ctx(), keys::kLevelNo) >= kObjectiveCount) {
    continueGame();
    return;
  }
  logDebug(fmt::format("START: objective {} loads in {} s",
                       progress::read(ctx(), keys::kLevelNo) + 1, kLoadDelay));
  pickTip();
  if (loadimgBar) loadimgBar->fillAmount = 0;
  setActive(loadingPanel, true);
  lights::rememberLightInHand(ctx(), SceneLoadewr::lightEquipped);
  startRoutine("IEShowAd", IEShowAd(0));
  invoke("loadScene", kLoadDelay);
}

void Menu::loadScene() {
  log("I am Call");
  if (auto* scenes = ctx().services.get<scene::SceneManager>())
    loading = scenes->loadSceneAsync(kGameScene);
}

void Menu::update() {
  if (loading && loadimgBar) loadimgBar->fillAmount = loading->progress();
}

void Menu::pickTip() {
  if (loadingHints.empty() || !loadingText) return;
  int r = ctx().random.range(0, static_cast<int>(loadingHints.size()));
  loadingText->text = loadingHints[static_cast<size_t>(r)];
}

// ---------------------------------------------------------------------------
// Ads

void Menu::rewardAd(int i) {
  play(click);
  mRewardType = i;
  logDebug("Rewarded ad asked for: reward type " + std::to_string(i));
  if (networkReachable(ctx())) {
    // The menu scene's reward reaches SceneLoadewr, which hands it back here
    // so that this request's type is the one paid.
    if (SceneLoadewr::Instance) SceneLoadewr::Instance->rewardFor(Ref<Menu>(*this));
    if (ads()) ads()->ShowRewardedAd();
    return;
  }
  play(fail);
  showError("No Internet Access");
}

void Menu::ShowAd(int adType) {
  startRoutine("IEShowAd", IEShowAd(static_cast<uint8_t>(adType & 0xff)));
}

Routine Menu::IEShowAd(uint8_t adType) { return showAdRoutine(ctx(), adType, loadingAd); }

void Menu::showIntAd() {
  if (ads()) ads()->ShowInterstitialAd();
  invoke("disLoadingAd", 1.0);
}

void Menu::disLoadingAd() { setActive(loadingAd, false); }

void Menu::NoAdAvail() { showError("Sorry Ad is not available at this moment"); }

void Menu::reward() {
  Context& c = ctx();
  logDebug("Rewarded ad paid: reward type " + std::to_string(mRewardType));
  play(success);
  if (mRewardType == 0) {
    progress::add(c, keys::kGems, 50);
    showGems();
    designEvent(c, "Reward Ad Gems");
  } else if (mRewardType == 1) {
    progress::add(c, keys::kDiamonds, 50);
    showDiamonds();
    designEvent(c, "Reward Ad Diamonds");
  } else if (mRewardType >= 2 && mRewardType <= 5) {
    int light = mRewardType - 2;
    progress::write(c, lights::lendKey(light), 1);
    lights::showUsable(lightsButtons, lightSprite2, buyButtons, light);
    designEvent(c, lights::lendEvent(light));
  }
}

}  // namespace game
