// How a play ends, in the test level: the clear by each road that reaches it,
// the failure with its countdown in real time under the pause, second
// chances, rewarded-ad rewards, the footsteps buttons, and every design event
// sent once.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/scripted_ad_service.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "game/guidance/foot_step_instantiator.hpp"
#include "game/level/count_up_text.hpp"
#include "game/player/player_controller.hpp"
#include "tests/game/level/level_fixture.hpp"

using namespace engine;
using gametest::Level;
using services::AdFormat;

namespace {

const std::string kCleared = "/HUD/ClearedScreen";
const std::string kFailed = "/HUD/FailedScreen";
const std::string kOffer = "/HUD/FailedScreen/Card/Offer";
const std::string kPlain = "/HUD/FailedScreen/Card/Plain";
const std::string kTimer = "/HUD/FailedScreen/Card/Offer/Clock/Timer";

size_t sent(const Level& l, const std::string& name) {
  const auto& e = l.analytics->events();
  return static_cast<size_t>(std::count(e.begin(), e.end(), name));
}

// The player caught for real: the capture step, the fall, the failure screen
// four seconds later.
void caught(Level& l) {
  l.object("/Player")->getComponent<game::c>()->failed = true;
  l.stepSeconds(4.1);
}

// A rewarded ad that is there, watched to the end.
void watch(Level& l, int rewardType) {
  if (l.ads->initializationPending()) {
    l.ads->completeInitialization();
    l.step(2);
  }
  ASSERT_TRUE(l.ads->fill(AdFormat::Rewarded));
  l.step();
  l.g->rewardAd(rewardType);
  l.step();
  ASSERT_TRUE(l.ads->grantReward());
  l.ads->close(AdFormat::Rewarded);
  l.step(3);
}

// ---------------------------------------------------------------------------
// Cleared

enum class Road { Called, AfterDelay, EndVolume };

struct ClearCase {
  const char* name;
  Road road;
  int stored;       // LevelNo before
  double wait;      // seconds to the screen
  int storedAfter;  // LevelNo after
  int gemsEarned;   // RewardLevel 10 x displayed number
  bool moreSoon;
};

class Clearing : public testing::TestWithParam<ClearCase> {};

TEST_P(Clearing, ShowsTheScreenPaysOnceAndAdvancesTheObjective) {
  const ClearCase& k = GetParam();
  Level l(k.stored);
  l.storeValue("gems", 5);
  auto* music = l.object("/GameManager/Music")->getComponent<audio::AudioSource>();
  switch (k.road) {
    case Road::Called: l.g->cleared(); break;
    case Road::AfterDelay: l.g->clearAfterDelay(); break;
    case Road::EndVolume: {
      // The level's end: a trigger named "end" where the player stands.
      SceneObject& end = l.scene().createObject("end");
      end.transform().setPosition(l.object("/Player")->transform().position());
      auto& box = end.addComponent<physics::BoxCollider>();
      box.setSize({3, 3, 3});
      box.setTrigger(true);
      break;
    }
  }
  if (k.wait > 0) {
    l.stepSeconds(k.wait - 0.2);
    EXPECT_FALSE(l.active(kCleared)) << "not before its time";
    l.stepSeconds(0.4);
  }
  ASSERT_TRUE(l.active(kCleared));
  EXPECT_EQ(l.rt.clock().timeScale(), 0.0f);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_TRUE(
      l.object("/GameManager/LevelComplete")->getComponent<audio::AudioSource>()->isPlaying());
  EXPECT_EQ(l.stored("LevelNo"), k.storedAfter);
  EXPECT_EQ(l.stored("gems"), 5 + k.gemsEarned);
  EXPECT_EQ(l.textOf(kCleared + "/Card/Cleared1/GemsEarned"), std::to_string(k.gemsEarned));
  EXPECT_EQ(l.active(kCleared + "/Card/MoreSoon"), k.moreSoon);
  const std::string event = "Level Cleared " + std::to_string(std::min(k.stored, 9) + 1);
  // A second report of the same clear (the end sequence and a trigger both
  // reaching it) changes nothing.
  l.g->cleared();
  l.stepSeconds(8);
  EXPECT_EQ(sent(l, event), 1u);
  EXPECT_EQ(l.stored("LevelNo"), k.storedAfter);
  EXPECT_EQ(l.stored("gems"), 5 + k.gemsEarned);
  // The counter shows what the label holds, having counted up to it.
  EXPECT_EQ(l.textOf(kCleared + "/Card/Cleared1/GemsEarned/Shown"), std::to_string(k.gemsEarned));
  EXPECT_EQ(l.textOf(kCleared + "/Card/Balance/Gems/Shown"), std::to_string(5 + k.gemsEarned))
      << "the collect step at the end of the gems' flight refreshed the balance";
}

// The end volume: the end sequence runs 7 s, then the screen. A replay of the
// tenth (10 stored) stays at 10.
INSTANTIATE_TEST_SUITE_P(
    Table, Clearing,
    testing::Values(ClearCase{"called", Road::Called, 4, 0, 5, 50, false},
                    ClearCase{"after_delay", Road::AfterDelay, 2, 4.0, 3, 30, false},
                    ClearCase{"end_volume", Road::EndVolume, 6, 7.1, 7, 70, false},
                    ClearCase{"last_objective", Road::Called, 9, 0, 10, 100, true},
                    ClearCase{"replay_of_the_last", Road::Called, 10, 0, 10, 100, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The clown gave up three times (+50 each); a second chance for 100
// diamonds came between: the screen still counts all three bonuses.
TEST(Outcome, DiamondsEarnedCountEveryBonusOfThePlay) {
  Level l(3);                     // 0 diamonds when play began
  l.storeValue("diamonds", 100);  // two give-ups
  caught(l);
  l.g->secondChanceDiamonds();
  EXPECT_EQ(l.stored("diamonds"), 0);
  l.storeValue("diamonds", 50);  // a third
  l.g->cleared();
  EXPECT_EQ(l.textOf(kCleared + "/Card/Cleared1/DiamondsEarned"), "150");
  EXPECT_EQ(l.g->diamondsCollected, 150);
}

// 30 gems at the clear (objective 3), 30 more by the ad: shown 30, then 60.
TEST(Outcome, TheDoubledRewardPaysTheClearRewardOnceMore) {
  Level l(2);
  l.storeValue("gems", 0);
  l.g->cleared();
  EXPECT_EQ(l.stored("gems"), 30);
  watch(l, 1);
  EXPECT_EQ(l.stored("gems"), 60);
  EXPECT_EQ(l.textOf(kCleared + "/Card/Cleared2/GemsEarned2"), "60");
  EXPECT_TRUE(l.active(kCleared + "/Card/Cleared2"));
  EXPECT_FALSE(l.active(kCleared + "/Card/Cleared1"));
  EXPECT_TRUE(l.active(kCleared + "/Card/CollectFx"));
  // A hand-over that comes twice pays once.
  l.g->reward();
  EXPECT_EQ(l.stored("gems"), 60);
  EXPECT_EQ(sent(l, "Rewards Doubled"), 1u);
}

TEST(Outcome, AnUnknownRewardTypePaysNothing) {
  Level l(2);
  l.storeValue("gems", 0);
  l.g->cleared();
  LogCapture logs;
  l.g->rewardType = 7;
  l.g->reward();
  EXPECT_TRUE(logs.contains("reward: no reward of type 7 in the level; nothing paid"));
  l.g->rewardAd(-3);
  EXPECT_TRUE(logs.contains("rewardAd: no reward of type -3 in the level; no ad asked for"));
  EXPECT_EQ(l.ads->count(services::ScriptedAdService::Op::Show, AdFormat::Rewarded), 0u);
  EXPECT_EQ(l.stored("gems"), 30);
  EXPECT_EQ(l.stored("diamonds"), 0);
}

// A second-chance ad asked for but never shown leaves no type behind that a
// later hand-over could pay on the cleared screen.
TEST(Outcome, ARewardTypeBelongsToItsRequestOnly) {
  Level l(2);
  caught(l);
  l.g->rewardAd(0);             // nothing loaded: no ad, no reward
  l.g->secondChanceDiamonds();  // refused: no diamonds
  EXPECT_TRUE(l.active(kFailed));
  l.storeValue("diamonds", 100);
  l.g->secondChanceDiamonds();
  l.g->cleared();
  LogCapture logs;
  l.g->reward();  // a late hand-over
  EXPECT_EQ(sent(l, "Second Chance Used"), 0u);
  EXPECT_FALSE(l.g->failedOnce);
  EXPECT_TRUE(l.active(kCleared));
  l.g->reward();
  EXPECT_TRUE(logs.contains("reward: no rewarded ad was asked for; nothing paid"));
}

// ---------------------------------------------------------------------------
// Failed

TEST(Outcome, TheCountdownRunsInRealTimeUnderThePauseAndEndsOnThePlainPanel) {
  Level l(4);
  caught(l);
  ASSERT_TRUE(l.active(kFailed));
  EXPECT_EQ(l.rt.clock().timeScale(), 0.0f);
  EXPECT_TRUE(l.active(kOffer));
  EXPECT_FALSE(l.active(kPlain));
  EXPECT_EQ(l.textOf(kTimer), "5 sec");
  auto* ring = l.object(kOffer + "/Clock/Ring")->getComponent<ui::Image>();
  l.stepSeconds(1.05);
  EXPECT_EQ(l.textOf(kTimer), "4 sec");
  EXPECT_LT(ring->fillAmount, 5.0f / 6.0f);
  l.stepSeconds(4);
  EXPECT_EQ(l.textOf(kTimer), "0 sec");
  EXPECT_TRUE(l.active(kOffer)) << "N + 1 seconds of offer";
  l.stepSeconds(1);
  EXPECT_FALSE(l.active(kOffer));
  EXPECT_TRUE(l.active(kPlain));
  EXPECT_EQ(l.rt.clock().timeScale(), 0.0f);
  EXPECT_EQ(sent(l, "Level Failed 5"), 1u);
}

TEST(Outcome, ASecondFailureGetsAFreshCountdown) {
  Level l(4);
  l.storeValue("diamonds", 300);
  caught(l);
  l.stepSeconds(3.05);
  EXPECT_EQ(l.textOf(kTimer), "2 sec");
  l.g->secondChanceDiamonds();
  EXPECT_FALSE(l.active(kFailed));
  l.stepSeconds(1);
  caught(l);
  EXPECT_TRUE(l.active(kOffer));
  EXPECT_FALSE(l.active(kPlain));
  EXPECT_EQ(l.textOf(kTimer), "5 sec");
  EXPECT_TRUE(l.active(kFailed + "/Card/Failed2")) << "the player's second variant";
  l.stepSeconds(6.1);
  EXPECT_TRUE(l.active(kPlain));
  EXPECT_EQ(sent(l, "Level Failed 5"), 2u) << "one for each failure";
}

struct ChanceCase {
  const char* name;
  int32_t diamonds;
  bool revived;
  int32_t left;
};

class DiamondSecondChance : public testing::TestWithParam<ChanceCase> {};

TEST_P(DiamondSecondChance, CostsAHundredDiamonds) {
  const ChanceCase& k = GetParam();
  Level l(4);
  l.storeValue("diamonds", k.diamonds);
  caught(l);
  l.press("/HUD/FailedScreen/Card/Offer/SecondChance");
  l.step();
  EXPECT_EQ(l.active(kFailed), !k.revived);
  EXPECT_EQ(l.active("/HUD/NotEnough"), !k.revived);
  EXPECT_EQ(l.stored("diamonds"), k.left);
  EXPECT_EQ(l.rt.clock().timeScale(), k.revived ? 1.0f : 0.0f);
  if (k.revived) {
    EXPECT_EQ(l.textOf("/HUD/GameplayPanel/TopBar/Diamonds"), std::to_string(k.left));
  }
  EXPECT_EQ(sent(l, "Second Chance Used"), 0u) << "only the ad's second chance is an event";
}

INSTANTIATE_TEST_SUITE_P(Table, DiamondSecondChance,
                         testing::Values(ChanceCase{"refused_at_99", 99, false, 99},
                                         ChanceCase{"none_left_at_100", 100, true, 0},
                                         ChanceCase{"one_left_at_101", 101, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The ad's second chance: the view as before the capture, the music and the
// phone back, and from then on two interstitials at each failure.
TEST(Outcome, ASecondChanceByAdGivesBackWhatTheFailureTook) {
  Level l(4);
  auto* cam = l.object("/Player/Camera")->getComponent<render::Camera>();
  const float fov = cam->fieldOfView;
  auto* music = l.object("/GameManager/Music")->getComponent<audio::AudioSource>();
  auto* phone = l.object("/Level/Props/cellPhone")->getComponent<audio::AudioSource>();
  caught(l);
  EXPECT_EQ(cam->fieldOfView, 75.0f);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(phone->volume, 0.0f);
  watch(l, 0);
  EXPECT_FALSE(l.active(kFailed));
  EXPECT_EQ(cam->fieldOfView, fov);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(phone->volume, 1.0f);
  EXPECT_TRUE(l.g->failedOnce);
  EXPECT_EQ(sent(l, "Second Chance Used"), 1u);
  l.stepSeconds(1);
  LogCapture logs;
  l.object("/Player")->getComponent<game::c>()->failed = true;
  l.stepSeconds(4.0);
  l.stepUntil([&] { return l.active(kFailed); }, 30);
  EXPECT_TRUE(l.active("/HUD/LoadingAd")) << "the extra interstitial's overlay";
  EXPECT_TRUE(logs.contains("Network is Available:")) << "the extra interstitial asked for";
}

TEST(Outcome, AFailureCancelsAPendingClearAndIsReportedOnce) {
  Level l(4);
  l.g->clearAfterDelay();
  l.g->failed();
  l.g->failed();
  l.stepSeconds(5);
  EXPECT_FALSE(l.active(kCleared));
  EXPECT_EQ(sent(l, "Level Failed 5"), 1u);
  EXPECT_EQ(sent(l, "Level Cleared 5"), 0u);
}

// ---------------------------------------------------------------------------
// The footsteps guide's buttons

// Objective number 7 marks the spare wheel at set-up.
TEST(Outcome, TheFootstepsButtonLaysTheGuideOnceUntilANewTarget) {
  Level l(7);
  l.g->startGame();
  l.step();
  auto* btn = l.object("/HUD/GameplayPanel/FootStepBtn")->getComponent<ui::Button>();
  EXPECT_TRUE(btn->interactable);
  l.press("/HUD/GameplayPanel/FootStepBtn");
  l.step();
  EXPECT_FALSE(btn->interactable);
  ASSERT_TRUE(game::footStepInstantiator::instance);
  EXPECT_EQ(game::footStepInstantiator::instance->target.get(), l.object("/Level/Props/Wheel_FR"));
  EXPECT_FALSE(game::footStepInstantiator::instance->trail().empty());
  l.g->disableFootSteps();
  EXPECT_TRUE(btn->interactable) << "footStepButton is the same button";
  l.g->NewFootStepsBtnEnable();
  EXPECT_TRUE(l.active("/Player/GuideLine"));
}

TEST(Outcome, TheFootstepsOfferLaysTheGuideForAnAd) {
  Level l(5);
  l.g->startGame();
  l.step();
  l.press("/HUD/GameplayPanel/FootStepAd");
  l.step();
  EXPECT_TRUE(l.active("/HUD/WatchVideoPanel"));
  EXPECT_EQ(l.rt.clock().timeScale(), 1.0f);
  watch(l, 2);
  EXPECT_FALSE(l.active("/HUD/WatchVideoPanel"));
  EXPECT_EQ(sent(l, "Footsteps Used"), 1u);
  l.g->reward();
  EXPECT_EQ(sent(l, "Footsteps Used"), 1u);
  l.press("/HUD/GameplayPanel/FootStepAd");
  l.step();
  l.press("/HUD/WatchVideoPanel/Card/NoThanks");
  l.step();
  EXPECT_FALSE(l.active("/HUD/WatchVideoPanel"));
}

TEST(Outcome, FootStepTimeCountsDownInGameSeconds) {
  Level l(5);
  l.g->footStepDuration = 3;
  l.g->startRoutine("footStepTime");
  l.stepSeconds(1.05);
  EXPECT_EQ(l.textOf("/HUD/GameplayPanel/FootStepTimer"), "2");
  l.stepSeconds(3);
  EXPECT_EQ(l.g->footStepDuration, 0);
  EXPECT_EQ(l.textOf("/HUD/GameplayPanel/FootStepTimer"), "0");
}

// Every design event of a whole play, each once: started, a failure, the
// ad's second chance, the guide, the clear, the doubling.
TEST(Outcome, EachDesignEventIsSentOnce) {
  Level l(4);
  l.g->startGame();
  l.step();
  caught(l);
  watch(l, 0);
  watch(l, 2);
  l.g->cleared();
  watch(l, 1);
  for (const char* e : {"Level Started 5", "Level Failed 5", "Second Chance Used", "Footsteps Used",
                        "Level Cleared 5", "Rewards Doubled"})
    EXPECT_EQ(sent(l, e), 1u) << e;
  EXPECT_EQ(l.analytics->events().size(), 6u);
}

}  // namespace
