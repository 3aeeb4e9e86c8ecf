// The ad controller's rules over the scripted service: rewards handed to the
// main thread and paid once, the memory limit, the app-open ad's four hours,
// the banner retries, requests made before the service is ready, missing
// identifiers, and the player first (nothing over a level being played).
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/level/gameplay.hpp"
#include "game/menu/scene_loadewr.hpp"
#include "tests/game/ads/ad_world.hpp"

using namespace engine;
using gametest::AdWorld;
using services::AdFormat;
using services::AppState;
using Op = AdWorld::Op;

namespace {

// The menu with a rewarded ad ready, its gems offer pressed: the ad is on screen.
void watchGemsOffer(AdWorld& w) {
  // The store is filled before the start so that the menu opens with these values; the 100 gems
  // are the base for the sums in the tests below. ASSERT macros return from this helper only, so a
  // caller runs on after a failure here.
  w.storeValue("init", 1);
  w.storeValue("gems", 100);
  w.start(0);
  ASSERT_TRUE(w.service().fill(AdFormat::Rewarded));
  // The provider may answer on a thread of its own. Waiting first makes sure the answer is in
  // before the frame that picks it up, so the test does not depend on timing.
  w.service().waitForProvider();
  w.step();
  game::SceneLoadewr::Instance->rewardAd(0);
  w.service().waitForProvider();
  w.step();
  ASSERT_TRUE(w.service().onScreen(AdFormat::Rewarded));
}

}  // namespace

TEST(AdRewards, ARewardRaisedOffTheMainThreadIsPaidOnTheNextFrameOnTheMainThread) {
  AdWorld w;
  // Set before the ad is asked for, so that its loading and showing are answered from the other
  // thread too.
  w.service().answerOffMainThread(true);
  watchGemsOffer(w);
  ASSERT_TRUE(w.service().grantReward({"gems", 50}));
  w.service().waitForProvider();  // the provider's thread has raised it
  EXPECT_EQ(w.stored("gems"), 100) << "nothing is paid on the provider's thread";
  // The reward stays queued until a frame runs; this one pays it on the main thread, 100 + 50 =
  // 150.
  w.step();
  EXPECT_EQ(w.stored("gems"), 150);
  EXPECT_FALSE(w.storeWrittenOffMainThread());
  EXPECT_TRUE(w.sentEvent("Reward Ad Gems"));
}

TEST(AdRewards, ARewardReportedTwiceIsPaidOnce) {
  AdWorld w;
  watchGemsOffer(w);
  // Capturing starts once the ad is on screen, so the counts below cover the reward alone.
  LogCapture logs;
  w.service().grantReward({"gems", 50});
  // Both reports arrive before the same frame, so the second has to be caught within one batch:
  // 150 gems in the end, not 200.
  w.service().grantReward({"gems", 50});
  w.step();
  w.service().close(AdFormat::Rewarded);
  w.step();
  EXPECT_EQ(w.stored("gems"), 150);
  EXPECT_EQ(logs.count("rewards Granted"), 1u);
  EXPECT_EQ(logs.count("Rewarded ad granted a reward: 50"), 1u);
  EXPECT_EQ(logs.count("A rewarded ad reported its reward again: a reward is paid once"), 1u);
}

TEST(AdRewards, AnAdClosedEarlyPaysNothingAndANewOneLoads) {
  AdWorld w;
  watchGemsOffer(w);
  // Counted before closing, because the start has already asked for a rewarded ad. Three frames
  // pass after the close and still just one more load is made.
  const size_t loads = w.count(Op::Load, AdFormat::Rewarded);
  w.service().close(AdFormat::Rewarded);
  w.step(3);
  EXPECT_EQ(w.stored("gems"), 100);
  EXPECT_FALSE(w.service().grantReward()) << "nothing on screen to grant it";
  EXPECT_EQ(w.count(Op::Load, AdFormat::Rewarded), loads + 1);
}

TEST(AdRewards, ARewardAfterTheScreenThatAskedHasGoneIsNotPaid) {
  // Asked for in the menu, earned once the level has replaced it: the level
  // would otherwise pay its own pending reward (a second chance) instead.
  AdWorld w;
  watchGemsOffer(w);
  // The level replaces the menu while the menu's ad is still on screen.
  ASSERT_TRUE(w.load(1));
  w.step();
  LogCapture logs;
  w.service().grantReward({"gems", 50});
  w.step(2);
  EXPECT_TRUE(logs.contains("rewards Granted"));
  EXPECT_TRUE(
      logs.contains("The screen that asked for the rewarded ad has gone: its reward is not paid"));
  // The text has to match the log message letter for letter: a check that something is absent
  // would also pass on any other spelling.
  EXPECT_FALSE(logs.contains("Receving Reward"));
  EXPECT_EQ(w.stored("gems"), 100);
}

TEST(AdRewards, NoAdReadyTellsThePlayerAndStartsALoad) {
  AdWorld w;
  w.start(1);
  const size_t loads = w.count(Op::Load, AdFormat::Rewarded);
  // Ends the load made at the start, leaving neither an ad nor a request under way, so the
  // player's press has to start a new one.
  ASSERT_TRUE(w.service().fail(AdFormat::Rewarded));
  w.step();
  LogCapture logs;
  w.find<game::gameplay>()->rewardAd(0);
  w.step();
  EXPECT_EQ(w.count(Op::Load, AdFormat::Rewarded), loads + 1);
  EXPECT_EQ(w.count(Op::Show, AdFormat::Rewarded), 0u);
  EXPECT_TRUE(logs.contains("No video available right now"));
}

// One device: its memory, and whether interstitials are expected to run on it.
struct MemoryCase {
  int64_t deviceMb;
  bool interstitials;
};

class AdMemory : public testing::TestWithParam<MemoryCase> {};

TEST_P(AdMemory, SmallDevicesNeitherLoadNorShowInterstitials) {
  AdWorld w;
  w.device->setSystemMemoryMb(GetParam().deviceMb);
  w.start(0);
  const bool on = GetParam().interstitials;
  EXPECT_EQ(w.count(Op::Load, AdFormat::Interstitial), on ? 1u : 0u);
  // Below the limit no load was made, so there is no request to fill.
  if (on) {
    ASSERT_TRUE(w.service().fill(AdFormat::Interstitial));
  }
  w.step();
  w.ads().ShowInterstitialAd();
  w.step();
  EXPECT_EQ(w.count(Op::Show, AdFormat::Interstitial), on ? 1u : 0u);
  // The ad is still on screen and has not been closed, so no replacement has been asked for yet.
  EXPECT_EQ(w.count(Op::Load, AdFormat::Interstitial), on ? 1u : 0u);
  EXPECT_EQ(w.count(Op::Load, AdFormat::Rewarded), 1u) << "rewarded ads have no limit";
}

// The default limit is 1024 MB: one below it turns interstitials off.
INSTANTIATE_TEST_SUITE_P(Limit, AdMemory,
                         testing::Values(MemoryCase{1023, false}, MemoryCase{1024, true},
                                         MemoryCase{4096, true}));

TEST(AdMemory, TheLimitComesFromTheSettingsFile) {
  AdWorld w("[ads]\nram_range_to_restrict_ads = 8192\n");
  w.start(0);
  EXPECT_EQ(w.ads().RamRangeToRestrictAds, 8192);
  EXPECT_EQ(w.count(Op::Load, AdFormat::Interstitial), 0u) << "a 4096 MB device is below it";
}

TEST(AdAppOpen, ShownOnTheReturnToTheForegroundForFourHours) {
  AdWorld w;
  w.start(0);
  ASSERT_TRUE(w.service().fill(AdFormat::AppOpen));
  w.step();
  // 3 h 59 min 59 s later: still good.
  w.clock->advance(std::chrono::hours(4) - std::chrono::seconds(1));
  // Going to the background and coming back is what brings the ad up; the test never asks for it
  // directly.
  w.service().notifyAppState(AppState::Background);
  w.service().notifyAppState(AppState::Foreground);
  w.step(2);
  EXPECT_TRUE(w.service().onScreen(AdFormat::AppOpen));
  w.service().close(AdFormat::AppOpen);
}

TEST(AdAppOpen, AnExpiredOneIsNotShownAndIsReplaced) {
  AdWorld w;
  w.start(0);
  ASSERT_TRUE(w.service().fill(AdFormat::AppOpen));
  w.step();
  EXPECT_TRUE(w.ads().IsAppOpenAdAvailable());
  // With the test above this fixes the edge: one second short of four hours is still good, four
  // hours is not.
  w.clock->advance(std::chrono::hours(4));  // exactly four hours: expired
  EXPECT_FALSE(w.ads().IsAppOpenAdAvailable());
  // Taken before the return to the foreground, which is what asks for the replacement.
  const size_t loads = w.count(Op::Load, AdFormat::AppOpen);
  w.service().notifyAppState(AppState::Foreground);
  w.step(2);
  EXPECT_FALSE(w.service().onScreen(AdFormat::AppOpen));
  EXPECT_EQ(w.count(Op::Load, AdFormat::AppOpen), loads + 1) << "a fresh one for the next return";
  // The replacement's age counts from its own fill. The clock has not moved since, so the next
  // return shows it.
  ASSERT_TRUE(w.service().fill(AdFormat::AppOpen));
  w.step();
  w.service().notifyAppState(AppState::Foreground);
  w.step(2);
  EXPECT_TRUE(w.service().onScreen(AdFormat::AppOpen));
}

TEST(AdAppOpen, NothingLoadedOrTurnedOffShowsNothing) {
  // Two ways to have nothing to show: with the format turned off no ad is even asked for, while
  // the second world asks but its request is never filled.
  AdWorld off("[ads]\nis_app_open_ad = false\n");
  off.start(0);
  EXPECT_EQ(off.count(Op::Load, AdFormat::AppOpen), 0u);
  AdWorld w;
  w.start(0);  // loaded never
  w.service().notifyAppState(AppState::Foreground);
  w.step(2);
  EXPECT_EQ(w.count(Op::Show, AdFormat::AppOpen), 0u);
}

TEST(AdBanners, AFailedBannerIsAskedForAgainAfter30sDoublingTo8Minutes) {
  AdWorld w;
  w.start(-1);
  w.ads().ShowBanner();
  // The wait doubles after each failure and stops growing at 480 s.
  const double expected[] = {30, 60, 120, 240, 480, 480};
  for (double wait : expected) {
    const size_t loads = w.count(Op::Load, AdFormat::Banner);
    ASSERT_TRUE(w.service().fail(AdFormat::Banner));
    w.step();
    EXPECT_NEAR(w.ads().bannerRetryIn(AdFormat::Banner), wait, 0.05);
    // Looks half a second to each side of the wait: for 30 s there is no new load at about 29.5 s
    // and one at about 30.5 s. That load is the one the next turn of the loop fails.
    w.stepSeconds(wait - 0.5);
    EXPECT_EQ(w.count(Op::Load, AdFormat::Banner), loads) << "not before " << wait << " s";
    w.stepSeconds(1);
    EXPECT_EQ(w.count(Op::Load, AdFormat::Banner), loads + 1) << "after " << wait << " s";
  }
  // A fill ends the schedule; the next failure starts it again at 30 s.
  ASSERT_TRUE(w.service().fill(AdFormat::Banner));
  w.step();
  // Zero means that no retry is due.
  EXPECT_EQ(w.ads().bannerRetryIn(AdFormat::Banner), 0);
  EXPECT_EQ(w.ads().state(AdFormat::Banner), game::GoogleAdMobControllerM::AdState::Showing);
}

TEST(AdBanners, AShowRequestAsksAgainAtOnce) {
  AdWorld w;
  w.start(0);
  ASSERT_TRUE(w.service().fail(AdFormat::MediumRectangle));
  w.step();
  const size_t loads = w.count(Op::Load, AdFormat::MediumRectangle);
  // The failure above has set a timed retry. Asking by hand loads within the call itself and
  // cancels that retry, which would otherwise load a second time.
  w.ads().ShowRectBanner();
  EXPECT_EQ(w.count(Op::Load, AdFormat::MediumRectangle), loads + 1);
  EXPECT_EQ(w.ads().bannerRetryIn(AdFormat::MediumRectangle), 0) << "the timed retry is off";
}

TEST(AdBanners, TheMenusRequestBeforeTheServiceIsReadyIsCarriedOutOnceItIs) {
  AdWorld w;
  w.start(0);  // SceneLoadewr asked for the banner at its start, before initialisation
  EXPECT_EQ(w.count(Op::CreateBanner, AdFormat::Banner), 1u) << "no banner with empty identifiers";
  EXPECT_TRUE(w.service().bannerVisible(services::BannerSize::Standard));
  EXPECT_FALSE(w.service().bannerVisible(services::BannerSize::MediumRectangle));
}

TEST(AdBanners, ShowBannerAfterStartUpFollowsTheSettingsSwitch) {
  // Initialised first, asked after: the first request only creates a hidden
  // banner, a second one shows it.
  AdWorld w;
  w.start(1);
  // Removes the banner there may be from the start, so that the next request has to create one.
  w.ads().DestroyBannerAd();
  w.ads().ShowBanner();
  EXPECT_FALSE(w.service().bannerVisible(services::BannerSize::Standard));
  w.ads().ShowBanner();
  EXPECT_TRUE(w.service().bannerVisible(services::BannerSize::Standard));
  w.ads().HideBanner();
  EXPECT_FALSE(w.service().bannerVisible(services::BannerSize::Standard));
}

TEST(AdSettings, MissingIdentifiersAreSaidOnceAndNothingIsAskedFor) {
  AdWorld w("[ads.test]\nrewarded = \"\"\nbanner = \"\"\n");
  LogCapture logs;
  w.start(0);
  game::SceneLoadewr::Instance->rewardAd(0);
  // Asked twice so that the count below can show that the message is not repeated.
  game::SceneLoadewr::Instance->rewardAd(0);
  w.ads().ShowRectBanner();
  w.step();
  EXPECT_EQ(w.count(Op::Load, AdFormat::Rewarded), 0u);
  // The blank "banner" entry stops the rectangle banner as well.
  EXPECT_EQ(w.count(Op::CreateBanner, AdFormat::MediumRectangle), 0u);
  EXPECT_EQ(logs.count("No rewarded ad unit is set in the settings file (ads.test.rewarded): no "
                       "rewarded ads are asked for"),
            1u);
  EXPECT_EQ(w.count(Op::Load, AdFormat::Interstitial), 1u) << "the others still work";
}

TEST(AdSettings, TheReleaseSetIsUsedWithoutTestAdsAndEveryRequestCarriesTheKeyword) {
  AdWorld w("[ads]\ntest_ads = false\n");
  w.start(0);
  for (const auto& c : w.service().calls()) {
    if (c.op != Op::Load) continue;
    // rfind with position 0 looks only at the start of the text, so this tests for the prefix.
    EXPECT_EQ(c.unitId.rfind("placeholder-release-", 0), 0u) << c.unitId;
    EXPECT_EQ(c.keywords, std::vector<std::string>{"game"});
    // The orientation is checked on app-open loads only.
    if (c.format == AdFormat::AppOpen) {
      EXPECT_EQ(c.orientation, services::ScreenOrientation::LandscapeLeft);
    }
  }
}

TEST(AdPlayer, AnInterstitialWaitsWhileThePlayerIsInControl) {
  AdWorld w;
  w.start(1);
  ASSERT_TRUE(w.service().fill(AdFormat::Interstitial));
  auto* level = w.find<game::gameplay>();
  level->startGame();  // the objective panel closes: the player is in control
  w.step();
  w.ads().ShowInterstitialAd();
  w.step(5);
  EXPECT_FALSE(w.service().onScreen(AdFormat::Interstitial));
  // The request is kept rather than dropped: pausing shows the ad with no second call to
  // ShowInterstitialAd.
  EXPECT_TRUE(w.ads().holding(AdFormat::Interstitial));
  level->Pausebutton();
  w.step(2);
  EXPECT_TRUE(w.service().onScreen(AdFormat::Interstitial)) << "shown once the game is paused";
}

TEST(AdPlayer, TheLevelStandsStillUnderAFullScreenAdAndRunsOnAfterIt) {
  // The footsteps offer asks for a rewarded ad while the level runs.
  AdWorld w;
  w.start(1);
  ASSERT_TRUE(w.service().fill(AdFormat::Rewarded));
  auto* level = w.find<game::gameplay>();
  level->startGame();
  w.step();
  level->rewardAd(2);
  w.step();
  EXPECT_EQ(w.rt.clock().timeScale(), 0) << "the clown does not walk while the player watches";
  // The reward arrives while the ad is still up. Closing the ad is what sets the level going
  // again, not the reward.
  w.service().grantReward();
  w.step();
  EXPECT_EQ(w.rt.clock().timeScale(), 0) << "still under the ad";
  w.service().close(AdFormat::Rewarded);
  w.step();
  EXPECT_EQ(w.rt.clock().timeScale(), 1);
  EXPECT_TRUE(w.sentEvent("Footsteps Used"));
}

TEST(AdPlayer, HoldingBackCanBeTurnedOff) {
  AdWorld w("[ads]\nhold_while_playing = false\n");
  w.start(1);
  ASSERT_TRUE(w.service().fill(AdFormat::Interstitial));
  // The same state in which the default settings hold the ad back.
  w.find<game::gameplay>()->startGame();
  w.step();
  w.ads().ShowInterstitialAd();
  w.step();
  EXPECT_TRUE(w.service().onScreen(AdFormat::Interstitial));
}

namespace {

// A screen with its own word for "no video" (as the menu's NoAdAvail panel).
class OwnNoAdPanel : public Behaviour {
 public:
  int told = 0;
  void NoAdAvail() { ++told; }
  static void bind(ClassBuilder<OwnNoAdPanel>& b) {
    // The controller finds this method by its name, so the text must stay the same as the one it
    // looks for.
    b.method("NoAdAvail", &OwnNoAdPanel::NoAdAvail);
  }
};
GH_REGISTER_COMPONENT(OwnNoAdPanel);

// True only if at least one load was made and every load carried the wanted flag. With no loads it
// is false for either value, so a test cannot pass because nothing was asked for.
bool personalisedLoads(AdWorld& w, bool want) {
  bool any = false;
  for (const auto& c : w.service().calls())
    if (c.op == Op::Load) {
      any = true;
      if (c.personalised != want) return false;
    }
  return any;
}

}  // namespace

TEST(AdConsent, TheFirstRunAsksAndTheAnswerIsKept) {
  AdWorld w;
  // A stored 0 means that the question has not been answered; pressing Yes stores 1.
  w.storeValue("adConsent", 0);
  w.start(0);
  game::GoogleAdMobControllerM& c = w.ads();
  ASSERT_TRUE(c.consentPanel);
  EXPECT_TRUE(c.consentPanel->activeInHierarchy());
  EXPECT_TRUE(personalisedLoads(w, false)) << "not personalised until the player says yes";
  // Drops the loads made before the answer, which were not personalised and would make the last
  // check fail.
  w.service().clearCalls();
  c.consentPanel->findChild("Card/Yes")->getComponent<ui::Button>()->press();
  EXPECT_FALSE(c.consentPanel->activeInHierarchy());
  EXPECT_EQ(w.stored("adConsent"), 1);
  // Without this the start's request would still be under way; failing it makes ShowRewardedAd ask
  // again, with the new answer.
  ASSERT_TRUE(w.service().fail(AdFormat::Rewarded));
  w.step();
  c.ShowRewardedAd();  // nothing ready: a new load, personalised now
  EXPECT_TRUE(personalisedLoads(w, true));
}

TEST(AdConsent, AnAnswerGivenIsNotAskedAgainAndTheQuestionCanBeTurnedOff) {
  AdWorld w;
  // No value is stored here first: the test world starts with the question already answered.
  w.start(0);
  EXPECT_FALSE(w.ads().consentPanel->activeInHierarchy());
  AdWorld off("[ads]\nask_consent = false\n");
  off.storeValue("adConsent", 0);
  off.start(0);
  EXPECT_FALSE(off.ads().consentPanel->activeInHierarchy());
  // With the question turned off and no answer stored, ads are still loaded, but not personalised.
  EXPECT_TRUE(personalisedLoads(off, false));
}

TEST(AdConsent, NoInterstitialOverTheQuestion) {
  AdWorld w;
  w.storeValue("adConsent", 0);
  w.start(0);
  ASSERT_TRUE(w.service().fill(AdFormat::Interstitial));
  w.step();
  w.ads().ShowInterstitialAd();
  w.step();
  EXPECT_FALSE(w.service().onScreen(AdFormat::Interstitial));
  // Refusing is an answer too. It releases the interstitial asked for above, which was held and
  // not lost.
  w.ads().ConsentNotPersonalised();
  w.step(2);
  EXPECT_TRUE(w.service().onScreen(AdFormat::Interstitial)) << "shown once it is answered";
}

TEST(AdNoVideo, TheControllersOwnLineShowsForAFewSeconds) {
  AdWorld w;
  w.start(0);              // the menu's controller has the line...
  // The controller made in the menu has to outlive the change of scene, and its panel with it.
  ASSERT_TRUE(w.load(1));  // ...and shows it where the scene has no panel of its own
  w.step();
  ASSERT_TRUE(w.service().fail(AdFormat::Rewarded));
  w.step();
  game::GoogleAdMobControllerM& c = w.ads();
  c.ShowRewardedAd();
  ASSERT_TRUE(c.noVideoPanel);
  EXPECT_TRUE(c.noVideoPanel->activeInHierarchy());
  EXPECT_EQ(c.noVideoText->text, "No video available right now");
  // The line goes away by itself, without a press, within these 2.6 s.
  w.stepSeconds(2.6);
  EXPECT_FALSE(c.noVideoPanel->activeInHierarchy());
}

TEST(AdNoVideo, ASceneWithItsOwnPanelUsesIt) {
  AdWorld w;
  w.start(1);
  auto& own = w.scene().createObject("Menu").addComponent<OwnNoAdPanel>();
  w.ads().ShowRewardedAd();
  // Checked without running a frame: the scene's own panel is told during the call itself.
  EXPECT_EQ(own.told, 1);
}

TEST(AdPlayer, TheSecondChanceOfferWaitsWhileTheFailuresInterstitialCoversIt) {
  AdWorld w;
  w.start(1);
  ASSERT_TRUE(w.service().fill(AdFormat::Interstitial));
  w.step();
  auto* level = w.find<game::gameplay>();
  level->failed();
  w.stepSeconds(1.2);  // the failure's interstitial comes a second in
  ASSERT_TRUE(w.service().onScreen(AdFormat::Interstitial));
  auto* offer = w.object("/HUD/FailedScreen/Card/Offer");
  // Longer than the offer's whole 5 s, so the offer would be gone by now if its time ran on under
  // the ad.
  w.stepSeconds(8);  // a player reading the ad: the offer's 5 s stand still
  EXPECT_TRUE(offer->activeInHierarchy());
  w.service().close(AdFormat::Interstitial);
  // Even counting the 1.2 s before the ad, 1.2 + 3 = 4.2 s is short of 5. The 4 s that follow take
  // it past the end.
  w.stepSeconds(3);
  EXPECT_TRUE(offer->activeInHierarchy()) << "the seconds go on once the ad is closed";
  w.stepSeconds(4);
  EXPECT_FALSE(offer->activeInHierarchy());
}
