/*
 * Checks two ad services that share one interface: one that never has an ad, and one whose answers
 * the test scripts with calls such as fill, fail, grantReward and close. Callbacks normally travel
 * through a main-thread executor that the runtime drains, so a test makes its calls, steps a frame
 * and then looks at what its lambdas recorded. Later tests switch the scripted service to
 * answering from its own thread, and exercise that kind of thread directly.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "engine/services/no_ad_service.hpp"
#include "engine/services/provider_thread.hpp"
#include "engine/services/scripted_ad_service.hpp"
#include "tests/support/test_world.hpp"

using namespace engine::services;
using Op = ScriptedAdService::Op;

namespace {

// A runtime whose frames drain the executor, as the game's do.
struct AdsFixture : testing::Test {
  testsupport::TestRuntime t;
  // Built from the runtime, so it must be declared after it: members are initialised in
  // declaration order.
  std::shared_ptr<MainThreadExecutor> exec = MainThreadExecutor::install(t.rt);
  AdRequest request{{"game"}};
};

struct NoAds : AdsFixture {
  NoAdService ads{exec};
};

struct Scripted : AdsFixture {
  ScriptedAdService ads{exec};
};

}  // namespace

TEST_F(NoAds, EveryLoadFailsWithNoFillAFrameLater) {
  std::vector<std::string> seen;
  ads.loadInterstitial(
      "i", request, [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) {
        // A failed load passes a null ad and an error, so each format records "none/no fill"; a
        // filled one would start with "ad".
        seen.push_back(std::string(ad ? "ad" : "none") + "/" + (e ? e->message : "-"));
      });
  ads.loadRewarded("r", request, [&](std::shared_ptr<RewardedAd> ad, std::optional<AdError> e) {
    seen.push_back(std::string(ad ? "ad" : "none") + "/" + (e ? e->message : "-"));
  });
  ads.loadAppOpen("a", ScreenOrientation::LandscapeLeft, request,
                  [&](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> e) {
                    seen.push_back(std::string(ad ? "ad" : "none") + "/" + (e ? e->message : "-"));
                  });
  // Nothing may arrive before the step, so callers can finish their own set-up after asking for a
  // load.
  EXPECT_TRUE(seen.empty()) << "never inside the call";
  t.step();
  EXPECT_EQ(seen, (std::vector<std::string>{"none/no fill", "none/no fill", "none/no fill"}));
}

TEST_F(NoAds, BannersNeverFillAndAreNeverOnScreen) {
  auto banner = ads.createBanner("b", BannerSize::MediumRectangle, AdPosition::BottomLeft);
  int loaded = 0;
  std::optional<AdError> failed;
  banner->events.onLoaded = [&] { ++loaded; };
  banner->events.onLoadFailed = [&](const AdError& e) { failed = e; };
  // The handlers are set before load() and show(), so both outcomes would be seen; only the
  // failure arrives, and show() leaves the banner invisible.
  banner->load(request);
  banner->show();
  t.step();
  EXPECT_EQ(loaded, 0);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->code, AdError::kNoFill);
  EXPECT_EQ(failed->toString(), "Code: 3, Message: no fill");
  EXPECT_FALSE(banner->visible());
  EXPECT_EQ(banner->position(), AdPosition::BottomLeft);
}

TEST_F(NoAds, ADestroyedBannerHearsNothing) {
  auto banner = ads.createBanner("b", BannerSize::Standard, AdPosition::Top);
  bool failed = false;
  banner->events.onLoadFailed = [&](const AdError&) { failed = true; };
  banner->load(request);
  // The failure is already on its way when the banner is destroyed, and the next frame must not
  // deliver it.
  banner->destroy();
  t.step();
  EXPECT_FALSE(failed);
}

TEST_F(NoAds, InitialisationCompletesAndTheInspectorSaysThereIsNone) {
  std::optional<InitStatus> status;
  std::optional<AdError> inspector;
  ads.initialize([&](const InitStatus& s) { status = s; });
  ads.openInspector([&](std::optional<AdError> e) { inspector = e; });
  // One frame answers both calls. Initialisation completes even though the status is not ready,
  // while the inspector reports an error.
  t.step();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->provider, "none");
  EXPECT_FALSE(status->ready);
  ASSERT_TRUE(inspector);
  EXPECT_EQ(inspector->code, AdError::kUnavailable);
}

TEST_F(NoAds, AppStateChangesReachSubscribersOnTheNextFrame) {
  std::vector<AppState> a, b;
  ads.subscribeAppState([&](AppState s) { a.push_back(s); });
  auto idB = ads.subscribeAppState([&](AppState s) { b.push_back(s); });
  // The change is announced from another thread, yet the lists are filled during step() on the
  // main thread. Joining first means the emptiness check below cannot pass just because the thread
  // has not run yet.
  std::thread platform([&] { ads.notifyAppState(AppState::Background); });
  platform.join();
  EXPECT_TRUE(a.empty());
  t.step();
  // Unsubscribing between the two changes leaves b with Background alone, while a goes on to
  // receive Foreground.
  ads.unsubscribeAppState(idB);
  ads.notifyAppState(AppState::Foreground);
  t.step();
  EXPECT_EQ(a, (std::vector<AppState>{AppState::Background, AppState::Foreground}));
  EXPECT_EQ(b, (std::vector<AppState>{AppState::Background}));
  EXPECT_EQ(toString(AppState::Foreground), "Foreground");
}

TEST_F(NoAds, RunOnMainThreadWaitsForTheNextFrame) {
  int ran = 0;
  ads.runOnMainThread([&] { ++ran; });
  EXPECT_EQ(ran, 0);
  t.step();
  EXPECT_EQ(ran, 1);
}

TEST_F(Scripted, ARewardedAdRunsItsWholeCourseAsTheTestDecides) {
  std::shared_ptr<RewardedAd> ad;
  ads.loadRewarded("rewarded-unit", request,
                   [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) { ad = a; });
  EXPECT_EQ(ads.pendingLoads(AdFormat::Rewarded), 1u);
  t.step();
  EXPECT_FALSE(ad) << "a load waits for the test's answer";
  // Filling finds the waiting load and returns true, but the ad itself still arrives with the next
  // frame.
  ASSERT_TRUE(ads.fill(AdFormat::Rewarded));
  t.step();
  ASSERT_TRUE(ad);
  EXPECT_TRUE(ad->canShow());

  std::vector<std::string> story;
  ad->events.onOpened = [&] { story.push_back("opened"); };
  ad->events.onClosed = [&] { story.push_back("closed"); };
  ad->events.onPaid = [&](const AdValue& v) { story.push_back("paid " + v.currencyCode); };
  // The reward callback belongs to this one show() call, unlike the events, which are set on the
  // ad beforehand.
  ad->show([&](const Reward& r) {
    story.push_back("reward " + r.type + " " + std::to_string(int(r.amount)));
  });
  EXPECT_FALSE(ad->canShow()) << "an ad is shown once";
  EXPECT_TRUE(ads.onScreen(AdFormat::Rewarded));
  t.step();
  // Three answers are queued within one frame and must come out in the order they were made: paid,
  // reward, closed.
  ads.paid(AdFormat::Rewarded, {"USD", 1500});
  ads.grantReward({"gems", 50});
  ads.close(AdFormat::Rewarded);
  t.step();
  EXPECT_EQ(story, (std::vector<std::string>{"opened", "paid USD", "reward gems 50", "closed"}));
  EXPECT_FALSE(ads.onScreen(AdFormat::Rewarded));
  // With the ad closed there is nothing to reward, so the call returns false.
  EXPECT_FALSE(ads.grantReward()) << "nothing on screen any more";
}

TEST_F(Scripted, ClosingEarlyBringsNoReward) {
  std::shared_ptr<RewardedAd> ad;
  // With auto-fill on, the load is answered without a fill() call, so one step is enough to get
  // the ad.
  ads.setAutoFill(AdFormat::Rewarded, true);
  ads.loadRewarded("r", request,
                   [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) { ad = a; });
  t.step();
  ASSERT_TRUE(ad);
  bool rewarded = false, closed = false;
  ad->events.onClosed = [&] { closed = true; };
  ad->show([&](const Reward&) { rewarded = true; });
  // The ad closes with no grantReward() before it, so the closed event must come alone.
  ads.close(AdFormat::Rewarded);
  t.step();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(rewarded);
}

TEST_F(Scripted, FailedLoadsAndShowsAnswerThroughTheirCallbacks) {
  std::optional<AdError> loadError;
  std::shared_ptr<InterstitialAd> ad;
  ads.loadInterstitial("i", request, [&](auto, std::optional<AdError> e) { loadError = e; });
  ads.loadInterstitial("i", request, [&](auto a, std::optional<AdError>) { ad = a; });
  // Two loads are waiting. The failure answers the first, leaving loadError "offline", and the
  // fill answers the second, which sets ad. Answering in the other order would leave both
  // variables empty, as each lambda ignores the other half of its result.
  ads.fail(AdFormat::Interstitial, {AdError::kNetwork, "offline"});
  ads.fill(AdFormat::Interstitial);
  t.step();
  ASSERT_TRUE(loadError);
  EXPECT_EQ(loadError->message, "offline");
  ASSERT_TRUE(ad) << "answers go to the loads oldest first";

  std::optional<AdError> showError;
  ad->events.onFailedToShow = [&](const AdError& e) { showError = e; };
  // The ad stays loaded but refuses to show: canShow() turns false at once, and show() reports
  // kNotReady through onFailedToShow a frame later, without the ad ever counting as on screen.
  ads.setShowable(AdFormat::Interstitial, false);
  EXPECT_FALSE(ad->canShow());
  ad->show();
  t.step();
  ASSERT_TRUE(showError);
  EXPECT_EQ(showError->code, AdError::kNotReady);
  EXPECT_FALSE(ads.onScreen(AdFormat::Interstitial));
}

TEST_F(Scripted, ADestroyedAdRaisesNoEvents) {
  std::shared_ptr<AppOpenAd> ad;
  ads.setAutoFill(AdFormat::AppOpen, true);
  ads.loadAppOpen("a", ScreenOrientation::LandscapeLeft, request,
                  [&](auto a, std::optional<AdError>) { ad = a; });
  t.step();
  ASSERT_TRUE(ad);
  bool closed = false;
  ad->events.onClosed = [&] { closed = true; };
  ad->show();
  ads.close(AdFormat::AppOpen);
  // The close is queued before destroy() but not yet delivered, so this covers an event caught in
  // between.
  ad->destroy();
  t.step();
  EXPECT_FALSE(closed);
}

TEST_F(Scripted, BannerCallsAreRecordedWithUnitPositionAndKeywords) {
  auto banner = ads.createBanner("banner-unit", BannerSize::Standard, AdPosition::Top);
  auto rect = ads.createBanner("banner-unit", BannerSize::MediumRectangle, AdPosition::BottomLeft);
  int loaded = 0, rectLoaded = 0;
  banner->events.onLoaded = [&] { ++loaded; };
  rect->events.onLoaded = [&] { ++rectLoaded; };
  banner->load(request);
  rect->load(request);
  // Hidden before it has loaded, the rectangle stays invisible until show() is called on it below.
  rect->hide();
  // Standard banners and rectangles are separate formats here, so this fill answers the first
  // banner's load and leaves the rectangle's waiting, even though both use the same unit.
  ads.fill(AdFormat::Banner);
  t.step();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(rectLoaded, 0) << "the rectangle banner's load is its own";
  EXPECT_TRUE(ads.bannerLoaded(BannerSize::Standard));
  EXPECT_FALSE(ads.bannerVisible(BannerSize::MediumRectangle));
  rect->show();
  EXPECT_TRUE(ads.bannerVisible(BannerSize::MediumRectangle));

  const auto& calls = ads.calls();
  // Two creations, two loads, one hide and one show make six. The fill and the visibility queries
  // are the test's own calls and are not recorded.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].op, Op::CreateBanner);
  EXPECT_EQ(calls[0].unitId, "banner-unit");
  EXPECT_EQ(calls[1].position, AdPosition::BottomLeft);
  EXPECT_EQ(calls[2].op, Op::Load);
  EXPECT_EQ(calls[2].keywords, (std::vector<std::string>{"game"}));
  EXPECT_EQ(ads.count(Op::Hide, AdFormat::MediumRectangle), 1u);
  EXPECT_EQ(ads.count(Op::Show), 1u);
}

TEST_F(Scripted, InitialisationWaitsForTheTest) {
  std::optional<InitStatus> status;
  ads.initialize([&](const InitStatus& s) { status = s; });
  // A frame alone does not finish initialisation; the status arrives only after
  // completeInitialization() and a further step.
  t.step();
  EXPECT_FALSE(status);
  EXPECT_TRUE(ads.initializationPending());
  ads.completeInitialization();
  t.step();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->ready);
}

TEST(AdPositions, ParseTheSettingsNames) {
  EXPECT_EQ(parseAdPosition("bottom_left"), AdPosition::BottomLeft);
  EXPECT_EQ(parseAdPosition("center"), AdPosition::Center);
  // An unknown name gives no value rather than a default position.
  EXPECT_EQ(parseAdPosition("middle"), std::nullopt);
  EXPECT_EQ(toString(AdPosition::TopRight), "top_right");
}

TEST_F(Scripted, AnswersComeFromItsOwnThreadWhenAsked) {
  // From here callbacks run directly on the service's thread, so this test never steps a frame and
  // waits for the provider instead.
  ads.answerOffMainThread(true);
  const std::thread::id main = std::this_thread::get_id();
  std::thread::id loadedOn, rewardOn, closedOn;
  std::shared_ptr<RewardedAd> ad;
  ads.loadRewarded("r", request, [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) {
    loadedOn = std::this_thread::get_id();
    ad = a;
  });
  ASSERT_TRUE(ads.fill(AdFormat::Rewarded));
  // The callback writes ad and loadedOn from the other thread, so the main thread must wait before
  // it reads them.
  ads.waitForProvider();
  ASSERT_TRUE(ad) << "answered without a frame: no executor in between";
  // Set before show() and after the wait, while the provider has no work that could raise the
  // event.
  ad->events.onClosed = [&] { closedOn = std::this_thread::get_id(); };
  ad->show([&](const Reward&) { rewardOn = std::this_thread::get_id(); });
  ads.grantReward();
  ads.close(AdFormat::Rewarded);
  ads.waitForProvider();
  EXPECT_NE(loadedOn, main);
  // Load, reward and close must all share one thread, not merely avoid the main one.
  EXPECT_EQ(rewardOn, loadedOn);
  EXPECT_EQ(closedOn, loadedOn);
  EXPECT_EQ(exec->pending(), 0u) << "nothing went through the executor";
}

TEST(ProviderThread, RunsInOrderWaitsAndFinishesWhatWasQueuedBeforeItEnds) {
  // Declared outside the block so that it outlives the thread, whose last job writes to it during
  // destruction.
  std::vector<int> seen;
  std::atomic<bool> on{false};
  {
    ProviderThread thread("test");
    // The index is captured by value, since each job may run after the loop has moved on.
    for (int i = 0; i < 3; ++i) thread.post([&, i] { seen.push_back(i); });
    thread.post([&] {
      on = thread.onThread();
      thread.post([&] { seen.push_back(3); });  // posted from the thread itself
    });
    // Waiting covers work posted by a running job too: the fourth job posts the 3, and it must
    // already be in the list when this returns.
    thread.waitIdle();
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(on);
    EXPECT_FALSE(thread.onThread());
    // Nothing waits for this job, so the 4 can only appear if the destructor runs the queue dry
    // before joining.
    thread.post([&] { seen.push_back(4); });
  }  // the destructor runs what is left
  EXPECT_EQ(seen.back(), 4);
}
