// GoogleAdMobControllerM: the interstitial and the rewarded ad, the reward
// hand-over, and what keeps the player first: no interstitial or app-open ad
// while the player is in control of the level (it waits), a level that
// stands still under a full-screen ad, and a word when no video is ready.
#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/services/config.hpp"
#include "engine/services/system_info.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/level/gameplay.hpp"
#include "game/menu/scene_loadewr.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;
using namespace engine::services;

namespace {
constexpr double kNoVideoSeconds = 2.5;
constexpr const char* kNoVideo = "No video available right now";
constexpr size_t kInterstitial = 0, kRewarded = 1, kAppOpen = 2;

// Who pays a reward in the scene now: the menu's SceneLoadewr, or the level.
Behaviour* rewardReceiver(Context& ctx) {
  Scene* active = ctx.world.activeScene();
  if (!active) return nullptr;
  if (active->buildIndex() == 0) return SceneLoadewr::Instance.get();
  return active->find<gameplay>();
}
}  // namespace

bool GoogleAdMobControllerM::memoryRestricted() const {
  auto* info = ctx().services.get<SystemInfo>();
  return info && info->systemMemoryMb() < RamRangeToRestrictAds;
}

void GoogleAdMobControllerM::RequestAndLoadInterstitialAd() {
  if (memoryRestricted()) return;
  AdService* ads = service();
  // Initialisation loads the first one; one load at a time.
  if (!ads || !mInitialised || mLoading[kInterstitial]) return;
  if (interstitialAd && interstitialAd != mOnScreen[kInterstitial]) interstitialAd->destroy();
  interstitialAd.reset();
  if (unitMissing(AdFormat::Interstitial, currentIds.InterstitialId)) return;
  mLoading[kInterstitial] = true;
  ads->loadInterstitial(currentIds.InterstitialId, CreateAdRequest(),
                        loadAnswer<InterstitialAd>(AdFormat::Interstitial, [](auto& c, auto ad) {
                          c.interstitialAd = std::move(ad);
                        }));
}

void GoogleAdMobControllerM::ShowInterstitialAd() {
  if (memoryRestricted() || mOnScreen[kInterstitial]) return;
  if (!interstitialAd || !interstitialAd->canShow()) {
    RequestAndLoadInterstitialAd();
    return;
  }
  if (blockedForPlayer(AdFormat::Interstitial)) return;
  mOnScreen[kInterstitial] = interstitialAd;
  interstitialAd->show();
}

void GoogleAdMobControllerM::DestroyInterstitialAd() {
  if (interstitialAd) interstitialAd->destroy();
  interstitialAd.reset();
  mHeld[kInterstitial] = false;
}

void GoogleAdMobControllerM::RequestAndLoadRewardedAd() {
  AdService* ads = service();
  if (!ads || !mInitialised || mLoading[kRewarded]) return;
  if (unitMissing(AdFormat::Rewarded, currentIds.RewardedId)) return;
  mLoading[kRewarded] = true;
  // A new one replaces the last (which may still be on screen).
  ads->loadRewarded(currentIds.RewardedId, CreateAdRequest(),
                    loadAnswer<RewardedAd>(AdFormat::Rewarded,
                                           [](auto& c, auto ad) { c.rewardedAd = std::move(ad); }));
}

void GoogleAdMobControllerM::ShowRewardedAd() {
  if (mOnScreen[kRewarded]) return;  // one is playing: this press is the same request
  if (!rewardedAd || !rewardedAd->canShow()) {
    tellNoVideo();
    RequestAndLoadRewardedAd();
    return;
  }
  // The reward belongs to the screen asking now, and to this showing only.
  Behaviour* receiver = rewardReceiver(ctx());
  mRewardFor = receiver ? Ref<Behaviour>(*receiver) : Ref<Behaviour>();
  mRewardHadReceiver = receiver != nullptr;
  mRewardPaid = false;
  const uint64_t show = mRewardShow = ++mShowCount;
  mOnScreen[kRewarded] = rewardedAd;
  Ref<GoogleAdMobControllerM> self(*this);
  auto post = mainThread();
  rewardedAd->show([self, post, show](const Reward& reward) {
    post([self, reward, show] {
      if (self) self->rewardEarned(reward, show);
    });
  });
}

void GoogleAdMobControllerM::rewardEarned(const Reward& reward, uint64_t show) {
  if (show != mRewardShow || mRewardPaid) {
    log("A rewarded ad reported its reward again: a reward is paid once");
    return;
  }
  mRewardPaid = true;
  PrintStatus(fmt::format("Rewarded ad granted a reward: {}", reward.amount));
  GrantRewards();
  // The screen's reward may have let the level run on while the ad is still up.
  if (mOnScreen[kRewarded]) holdLevelWhileAdShows();
}

void GoogleAdMobControllerM::GrantRewards() {
  log("rewards Granted");
  Behaviour* receiver = rewardReceiver(ctx());
  if (mRewardHadReceiver && (!receiver || receiver != mRewardFor.get())) {
    log("The screen that asked for the rewarded ad has gone: its reward is not paid");
    return;
  }
  Scene* active = ctx().world.activeScene();
  if (active && active->buildIndex() == 0) {
    if (SceneLoadewr::Instance) SceneLoadewr::Instance->reward();
    return;
  }
  if (auto* level = dynamic_cast<gameplay*>(receiver)) {
    log("Receving Reward");
    level->reward();
  }
}

void GoogleAdMobControllerM::tellNoVideo() {
  // The scene's own panel, where it has one.
  if (Scene* active = ctx().world.activeScene()) {
    std::vector<Behaviour*> all;
    active->findAll<Behaviour>(all);
    for (Behaviour* b : all)
      if (b->type().findMethod("NoAdAvail")) {
        Registry::callMethod(*b, "NoAdAvail");
        return;
      }
  }
  if (!noVideoPanel) {
    log(kNoVideo);
    return;
  }
  if (noVideoText) noVideoText->text = kNoVideo;
  setActive(noVideoPanel, true);
  mNoVideoUntil = time().realTime() + kNoVideoSeconds;
}

// ---------------------------------------------------------------------------
// The player first

bool GoogleAdMobControllerM::playerInControl() const {
  Scene* active = ctx().world.activeScene();
  gameplay* level = active ? active->find<gameplay>() : nullptr;
  return level && time().timeScale() > 0 && !level->loading;
}

bool GoogleAdMobControllerM::blockedForPlayer(AdFormat format) {
  const bool consentOpen = isActive(consentPanel);
  const bool playing = config(ctx()).getBool("ads.hold_while_playing", true) && playerInControl();
  if (!consentOpen && !playing) return false;
  const size_t i = fullScreenIndex(format);
  if (!mHeld[i])
    PrintStatus(fmt::format("The {} ad waits until {}", toString(format),
                            consentOpen ? "the consent question is answered"
                                        : "the player is not in control of the level"));
  mHeld[i] = true;
  return true;
}

bool GoogleAdMobControllerM::holding(AdFormat format) const {
  return format == AdFormat::Interstitial ? mHeld[kInterstitial]
         : format == AdFormat::AppOpen    ? mHeld[kAppOpen]
                                          : false;
}

void GoogleAdMobControllerM::showHeld() {
  if (!mHeld[kInterstitial] && !mHeld[kAppOpen]) return;
  if (isActive(consentPanel) ||
      (config(ctx()).getBool("ads.hold_while_playing", true) && playerInControl()))
    return;
  // Once the player is free, what waited is shown if it still can be.
  if (mHeld[kInterstitial]) {
    mHeld[kInterstitial] = false;
    ShowInterstitialAd();
  }
  if (mHeld[kAppOpen]) {
    mHeld[kAppOpen] = false;
    ShowAppOpenAd();
  }
}

void GoogleAdMobControllerM::holdLevelWhileAdShows() {
  Scene* active = ctx().world.activeScene();
  if (!active || !active->find<gameplay>()) return;
  float scale = time().timeScale();
  if (scale <= 0) return;
  mHeldTimeScale = scale;
  mLevelHeld = true;
  time().setTimeScale(0);
}

void GoogleAdMobControllerM::releaseLevel() {
  if (!mLevelHeld) return;
  mLevelHeld = false;
  // Only what this controller stopped is started again.
  if (time().timeScale() == 0) time().setTimeScale(mHeldTimeScale);
}

size_t GoogleAdMobControllerM::fullScreenIndex(AdFormat format) {
  return format == AdFormat::Interstitial ? kInterstitial
         : format == AdFormat::Rewarded   ? kRewarded
                                          : kAppOpen;
}

GoogleAdMobControllerM::AdState GoogleAdMobControllerM::state(AdFormat format) const {
  const size_t i = fullScreenIndex(format);
  if (format == AdFormat::Banner || format == AdFormat::MediumRectangle) {
    const auto& view = format == AdFormat::Banner ? bannerView : recBannerView;
    if (!view) return AdState::NothingLoaded;
    if (slot(format).loaded) return view->visible() ? AdState::Showing : AdState::Loaded;
    return slot(format).failed ? AdState::NothingLoaded : AdState::Loading;
  }
  if (mOnScreen[i]) return AdState::Showing;
  if (mLoading[i]) return AdState::Loading;
  const std::shared_ptr<FullScreenAd> ad =
      i == kInterstitial ? std::shared_ptr<FullScreenAd>(interstitialAd)
      : i == kRewarded   ? std::shared_ptr<FullScreenAd>(rewardedAd)
                         : std::shared_ptr<FullScreenAd>(appOpenAd);
  return ad && ad->canShow() ? AdState::Loaded : AdState::NothingLoaded;
}

}  // namespace game
