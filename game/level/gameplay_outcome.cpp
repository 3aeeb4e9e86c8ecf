// gameplay: how a play ends — cleared with its rewards and the advance of the
// objective number, or failed with the second-chance offer — and the rewards
// of the rewarded ads asked for in the game scene.
//
// A play ends once: a second clear or failure report while a screen is up
// is ignored, so that every reward and design event happens once. Amounts
// earned are kept as numbers; the texts only show them.
#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/guidance/foot_step_instantiator.hpp"
#include "game/level/gameplay.hpp"
#include "game/level/objective_table.hpp"
#include "game/level/progress.hpp"
#include "game/player/player_controller.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

namespace {
render::Camera* cameraOf(const Ref<SceneObject>& player) {
  SceneObject* p = player.get();
  return p ? p->getComponentInChildren<render::Camera>(true) : nullptr;
}

constexpr int32_t kSecondChancePrice = 100;
}  // namespace

void gameplay::beginOutcomeTracking() {
  mOutcome = Outcome::Playing;
  mDoubled = false;
  mDiamondsAtStart = progress::read(ctx(), progress::kDiamonds);
  mDiamondsSpent = 0;
  if (render::Camera* cam = cameraOf(player)) mFieldOfView = cam->fieldOfView;
}

// The clown's give-up bonuses of this play: the balance now, less the one at
// the start, plus what second chances cost meanwhile.
int gameplay::diamondsEarnedInPlay() {
  int64_t earned =
      int64_t{progress::read(ctx(), progress::kDiamonds)} - mDiamondsAtStart + mDiamondsSpent;
  return static_cast<int>(std::clamp<int64_t>(earned, 0, INT32_MAX));
}

void gameplay::clearAfterDelay() { invoke("cleared", 4.0); }

void gameplay::cleared() {
  if (mOutcome != Outcome::Playing) {
    log("cleared: the play has already ended; ignored");
    return;
  }
  Context& c = ctx();
  log("cleared Function is calling");
  mOutcome = Outcome::Cleared;
  if (music) music->stop();
  mMusicHeld = false;
  time().setTimeScale(0);
  setActive(ClearedScreen, true);
  if (levelComplete) levelComplete->play();
  startRoutine("IEShowAd", IEShowAd(0));
  // The stored number never passes the last objective: a replay of the
  // tenth stays at 10. A number this game did not write counts as the one played.
  const int32_t old = progress::read(c, progress::kLevelNo);
  const int32_t played = old >= 0 && old <= kObjectiveCount ? old : level;
  progress::write(c, progress::kLevelNo, std::min(played + 1, kObjectiveCount));
  if (played >= kObjectiveCount - 1 && moreSoon) moreSoon->object().setActive(true);
  const int64_t clearReward = int64_t{RewardLevel} * level1;
  progress::add(c, progress::kGems, clearReward);
  const int earned = diamondsEarnedInPlay();
  setText(gemsEarned, std::to_string(clearReward));
  setText(diamondsEarned, std::to_string(earned));
  setText(gemsEarned2, std::to_string(clearReward));
  diamondsCollected = earned;
  setText(diamondsEarned2, std::to_string(earned));
  designEvent(c, "Level Cleared " + std::to_string(level1));
}

void gameplay::failed() {
  if (mOutcome != Outcome::Playing) {
    log("failed: the play has already ended; ignored");
    return;
  }
  mOutcome = Outcome::Failed;
  if (music && music->isPlaying()) {
    music->pause();
    mMusicHeld = true;
  }
  setActive(failedScreen, true);
  setPhoneVolume(0);
  if (failedOnce) {
    if (networkReachable(ctx())) setActive(loadingAd, true);
    startRoutine("showIntAd", showIntAd());
  }
  time().setTimeScale(0);
  cancelInvokes();
  designEvent(ctx(), "Level Failed " + std::to_string(level1));
  startRoutine("IEShowAd", IEShowAd(0));
}

void gameplay::collect() {
  showBalances();
  play(success);
}

void gameplay::rewardAd(int i) {
  if (i < 0 || i > 2) {
    logf("rewardAd: no reward of type {} in the level; no ad asked for", i);
    return;
  }
  rewardType = i;
  if (networkReachable(ctx())) {
    if (GoogleAdMobControllerM::Instance) GoogleAdMobControllerM::Instance->ShowRewardedAd();
    setActive(collectAnim, false);
    return;
  }
  setActive(errorPanel, true);
  setText(errorText, "No Internet Access");
}

void gameplay::reward() {
  Context& c = ctx();
  // The type belongs to one request: paid once, then cleared.
  const int32_t type = rewardType;
  rewardType = kNoReward;
  switch (type) {
    case 2:
      if (mOutcome != Outcome::Playing) break;
      if (auto* guide = find<footStepInstantiator>())
        guide->instantiate();
      else
        log("reward: the level has no footsteps guide");
      setActive(watchVideoPanel, false);
      designEvent(c, "Footsteps Used");
      return;
    case 1: {
      if (mOutcome != Outcome::Cleared || mDoubled) break;
      mDoubled = true;
      setActive(cleared1, false);
      setActive(cleared2, true);
      const int64_t clearReward = int64_t{RewardLevel} * level1;
      progress::add(c, progress::kGems, clearReward);
      const int earned = diamondsEarnedInPlay();
      setText(gemsEarned, std::to_string(2 * clearReward));
      setText(gemsEarned2, std::to_string(2 * clearReward));
      setText(diamondsEarned, std::to_string(earned));
      setText(diamondsEarned2, std::to_string(earned));
      showBalances();
      setActive(collectAnim, true);
      play(success);
      designEvent(c, "Rewards Doubled");
      return;
    }
    case 0:
      if (mOutcome != Outcome::Failed) break;
      failedOnce = true;
      secondChance();
      designEvent(c, "Second Chance Used");
      return;
    case kNoReward: log("reward: no rewarded ad was asked for; nothing paid"); return;
    default: logf("reward: no reward of type {} in the level; nothing paid", type); return;
  }
  logf("reward: type {} does not fit the play as it stands now; nothing paid", type);
}

// What both second chances share once paid: the player revived, the screen
// gone, the game running again with what the failure held.
void gameplay::backToPlay() {
  if (SceneObject* p = player.get())
    if (auto* controller = p->getComponent<c>()) controller->secondChance();
  // The capture widened the view; the revived player sees as before.
  if (render::Camera* cam = cameraOf(player); cam && mFieldOfView > 0)
    cam->fieldOfView = mFieldOfView;
  hideHint();
  setActive(failedScreen, false);
  setPhoneVolume(1);
  if (music && mMusicHeld) music->unPause();
  mMusicHeld = false;
  mOutcome = Outcome::Playing;
  time().setTimeScale(1);
}

void gameplay::secondChance() {
  log("secondChance...");
  hideRectBanner();
  play(success);
  backToPlay();
}

void gameplay::secondChanceDiamonds() {
  Context& ctxRef = ctx();
  if (mOutcome != Outcome::Failed) {
    log("secondChanceDiamonds: the player has not been caught; nothing spent");
    return;
  }
  if (progress::read(ctxRef, progress::kDiamonds) < kSecondChancePrice) {
    setActive(notEnough, true);
    play(alert);
    return;
  }
  play(success);
  progress::add(ctxRef, progress::kDiamonds, -kSecondChancePrice);
  mDiamondsSpent += kSecondChancePrice;
  progress::showBalance(ctxRef, progress::kDiamonds, diamnonds);
  backToPlay();
}

void gameplay::VFXParticals() { setActive(vfxParticals, true); }

}  // namespace game
