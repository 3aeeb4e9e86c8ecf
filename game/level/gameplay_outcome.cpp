// gameplay: how a play ends — cleared with its rewards and the advance of the
// objective number, or failed with the second-chance offer — and the rewards
// of the rewarded ads asked for in the game scene.
#include <charconv>

#include "engine/audio/audio_source.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/level/gameplay.hpp"
#include "game/level/objective_table.hpp"
#include "game/level/progress.hpp"
#include "game/player/player_controller.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

// The diamonds stored now minus those the first diamond text showed when it
// was last written: the clown's give-up bonuses of this play.
int gameplay::diamondsEarnedInPlay() {
  int shown = 0;
  if (!diamnonds.empty() && diamnonds.front()) {
    const std::string& s = diamnonds.front()->text;
    std::from_chars(s.data(), s.data() + s.size(), shown);
  }
  return progress::read(ctx(), progress::kDiamonds) - shown;
}

void gameplay::clearAfterDelay() { invoke("cleared", 4.0); }

void gameplay::cleared() {
  Context& c = ctx();
  log("cleared Function is calling");
  if (music) music->stop();
  time().setTimeScale(0);
  setActive(ClearedScreen, true);
  if (levelComplete) levelComplete->play();
  startRoutine("IEShowAd", IEShowAd(0));
  int32_t old = progress::read(c, progress::kLevelNo);
  progress::write(c, progress::kLevelNo,
                  progress::saturatingAdd(progress::read(c, progress::kLevelNo), 1));
  if (old >= kObjectiveCount - 1 && moreSoon) moreSoon->object().setActive(true);
  int64_t clearReward = int64_t{RewardLevel} * level1;
  progress::add(c, progress::kGems, clearReward);
  int earned = diamondsEarnedInPlay();
  setText(gemsEarned, std::to_string(clearReward));
  setText(diamondsEarned, std::to_string(earned));
  setText(gemsEarned2, std::to_string(clearReward));
  diamondsCollected = earned;
  setText(diamondsEarned2, std::to_string(earned));
  designEvent(c, "Level Cleared " + std::to_string(level1));
}

void gameplay::failed() {
  if (music) music->stop();
  setActive(failedScreen, true);
  if (SceneObject* phone = cellPhone.get(); phone && phone->activeSelf())
    if (auto* source = phone->getComponent<audio::AudioSource>()) source->volume = 0;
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
  switch (rewardType) {
    case 2:
      // The footsteps guide, when the scene has one, lays its trail to the target.
      for (Behaviour* b : findAll<Behaviour>())
        if (b->typeName() == "footStepInstantiator") {
          Registry::callMethod(*b, "instantiate");
          break;
        }
      designEvent(c, "Footsteps Used");
      break;
    case 1: {
      setActive(cleared1, false);
      setActive(cleared2, true);
      int64_t clearReward = int64_t{RewardLevel} * level1;
      progress::add(c, progress::kGems, clearReward);
      int earned = diamondsEarnedInPlay();
      setText(gemsEarned, std::to_string(2 * clearReward));
      setText(gemsEarned2, std::to_string(2 * clearReward));
      setText(diamondsEarned, std::to_string(earned));
      setText(diamondsEarned2, std::to_string(earned));
      showBalances();
      setActive(collectAnim, true);
      play(success);
      designEvent(c, "Rewards Doubled");
      break;
    }
    case 0:
      failedOnce = true;
      secondChance();
      designEvent(c, "Second Chance Used");
      break;
    default: break;
  }
}

void gameplay::secondChance() {
  log("secondChance...");
  hideRectBanner();
  play(success);
  if (SceneObject* p = player.get())
    if (auto* controller = p->getComponent<c>()) controller->secondChance();
  hideHint();
  setActive(failedScreen, false);
  time().setTimeScale(1);
}

void gameplay::secondChanceDiamonds() {
  Context& ctxRef = ctx();
  if (progress::read(ctxRef, progress::kDiamonds) < 100) {
    setActive(notEnough, true);
    play(alert);
    return;
  }
  play(success);
  progress::add(ctxRef, progress::kDiamonds, -100);
  progress::showBalance(ctxRef, progress::kDiamonds, diamnonds);
  if (SceneObject* p = player.get())
    if (auto* controller = p->getComponent<c>()) controller->secondChance();
  hideHint();
  setActive(failedScreen, false);
  time().setTimeScale(1);
}

void gameplay::VFXParticals() { setActive(vfxParticals, true); }

}  // namespace game
