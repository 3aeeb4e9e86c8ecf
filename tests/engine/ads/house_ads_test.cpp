// The house ads: the catalog and its bad data, and the service as the game
// meets it — loads that take their time and can fail, answers from the
// service's own thread, the full-screen ads' course (the close button's wait,
// a rewarded ad that pays only at its end), the banners on screen, the
// inspector.
#include <gtest/gtest.h>

#include <thread>

#include "engine/ads/house_ad_screens.hpp"
#include "engine/ads/house_ad_service.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"
#include "engine/render/null_renderer.hpp"
#include "engine/services/main_thread.hpp"
#include "engine/services/no_ad_service.hpp"
#include "engine/services/url_opener.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_module.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using namespace engine::ads;
using services::AdError;
using services::AdFormat;

namespace {

// Catalog cards name an app by its zero-based index in this list, so app 1 is the second link.
const std::vector<std::string> kApps = {"https://store.example/a", "https://store.example/b"};

// Runs the service on a stepped clock with short, known times, so that each test can stop just
// before or just after a deadline. The members' order matters: ads comes after the runtime,
// executor and link recorder, and so is destroyed before them.
struct HouseFixture : testing::Test {
  testsupport::TestRuntime t;
  std::shared_ptr<services::MainThreadExecutor> exec = services::MainThreadExecutor::install(t.rt);
  std::shared_ptr<services::RecordingUrlOpener> links =
      std::make_shared<services::RecordingUrlOpener>(kApps);
  std::unique_ptr<HouseAdService> ads;
  services::AdRequest request{{"game"}};
  // Taken while the fixture is built on the test's own thread; callbacks compare their thread with
  // it.
  const std::thread::id main = std::this_thread::get_id();

  void SetUp() override {
    t.assets().setRoot(testsupport::projectRoot() + "/assets");
    t.rt.addModule(render::NullRenderer::install(t.rt, {1280, 720}));
    ui::installUi(t.rt, {.screen = {1280, 720, 96}});
    t.rt.services().provide<services::UrlOpener>(links);
    auto config = std::make_shared<services::Config>();
    // Three apps, where kApps has two: the shipped catalog is checked against three. The first two
    // are the same links, so kApps[0] and kApps[1] still name the apps of cards 0 and 1.
    ASSERT_TRUE(config->mergeString("[links]\npromoted_apps = [\"" + kApps[0] + "\", \"" +
                                        kApps[1] + "\", \"https://store.example/c\"]\n",
                                    "test"));
    t.rt.services().provide<services::Config>(config);
    // Tests step around these limits: 0.6 s is past a load, 1.5 s is before an interstitial's
    // close button and 2.1 s after it, and 3.1 s is past a rewarded ad's end.
    HouseAdSettings s;
    s.loadSeconds = 0.5;
    s.rewardedSeconds = 3;
    s.closeAfterSeconds = 2;
    s.waitForProvider = true;  // the frames wait: the test knows which frame answers
    ads = std::make_unique<HouseAdService>(t.rt, exec, s);
    bool ready = false;
    ads->initialize([&](const services::InitStatus& st) { ready = st.ready; });
    // The ready answer is expected within one frame; without it every test of the fixture stops
    // here.
    t.step();
    ASSERT_TRUE(ready);
  }
  HouseAdScreens& screens() { return ads->screens(); }

  // What a load callback delivered. The flag answered tells a callback that brought no ad from one
  // that has not come yet, which ad and error alone could not.
  template <class Ad>
  struct Loaded {
    std::shared_ptr<Ad> ad;
    std::optional<AdError> error;
    std::thread::id on;
    bool answered = false;
  };
  // Starts a load and steps 0.6 s, past the 0.5 s it takes, so the answer is in before returning.
  // The callback writes to the local l by reference: with a longer loadSeconds it would come after
  // l is gone, so keep the step longer than the load.
  Loaded<services::RewardedAd> loadRewarded() {
    Loaded<services::RewardedAd> l;
    ads->loadRewarded("rewarded-unit", request, [&](auto ad, auto e) {
      l = {ad, e, std::this_thread::get_id(), true};
    });
    t.stepSeconds(0.6);
    return l;
  }
};

}  // namespace

TEST(HouseAdCatalog, TheShippedCatalogHasTheGamesAdsAndItsApps) {
  AssetLibrary assets;
  assets.setRoot(testsupport::projectRoot() + "/assets");
  LogCapture logs;
  HouseAdCatalog c = HouseAdCatalog::load(assets, "ads/house_ads.json", {"a", "b", "c"});
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(c.problems.empty()) << c.problems.front();
  EXPECT_EQ(c.apps(), 3u);
  // A lower bound, so cards can be added to the shipped file without touching this test.
  EXPECT_GE(c.cards.size(), 9u);
  for (const HouseAdCard& card : c.cards) {
    EXPECT_FALSE(card.icon.empty()) << card.id;
    EXPECT_FALSE(card.line.empty()) << card.id;
  }
}

// One broken catalog and what must be left of it: a card that can't be used is dropped (0 kept),
// one with only a flaw in its looks stays (1 kept).
struct BadCard {
  const char* name;
  const char* json;
  size_t cards;         // kept
  const char* problem;  // part of the one line
};

class HouseAdCatalogBadInput : public testing::TestWithParam<BadCard> {};

// Exactly one problem is wanted per input, so a single mistake must not set off follow-up reports.
// The same words must reach both the returned problems and the log, and the problem must name the
// file it came from.
TEST_P(HouseAdCatalogBadInput, IsRefusedWithOneLineNamingTheCard) {
  const BadCard& b = GetParam();
  LogCapture logs;
  AssetLibrary assets;
  assets.setRoot(testsupport::projectRoot() + "/assets");
  HouseAdCatalog c = HouseAdCatalog::parse(assets, b.json, "ads/test.json", kApps);
  EXPECT_EQ(c.cards.size(), b.cards);
  ASSERT_EQ(c.problems.size(), 1u);
  EXPECT_NE(c.problems[0].find(b.problem), std::string::npos) << c.problems[0];
  EXPECT_NE(c.problems[0].find("ads/test.json"), std::string::npos);
  EXPECT_TRUE(logs.containsSubstring(b.problem));
}

// An app index must be below the size of kApps: 2 is refused with two links, while 1 and 0 pass
// and those cards fail only on their icon. Each name becomes part of a test name, so it must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cards, HouseAdCatalogBadInput,
    testing::Values(
        BadCard{"not_json", "{ads: [", 0, "expected an object with an \"ads\" list"},
        BadCard{"no_title", R"({"ads": [{"id": "x", "icon": "ui/gem"}]})", 0,
                "/ads/0: expected an \"id\" and a \"title\""},
        BadCard{"app_not_in_settings",
                R"({"ads": [{"id": "x", "title": "X", "app": 2, "icon": "ui/gem"}]})", 0,
                "app 2 is not an entry of links.promoted_apps (2 in the settings file)"},
        BadCard{"app_without_icon", R"({"ads": [{"id": "x", "title": "X", "app": 1}]})", 1,
                "(x): no icon; drawn as a plain tile"},
        BadCard{"icon_file_missing",
                R"({"ads": [{"id": "x", "title": "X", "app": 0, "icon": "ads/nope.png"}]})", 1,
                "no icon file ads/nope.png"},
        BadCard{"bad_accent",
                R"({"ads": [{"id": "x", "title": "X", "icon": "ui/gem", "accent": "red"}]})", 1,
                "accent \"red\" is not #rrggbb"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HouseFixture, AnAppWithoutAnIconIsDrawnAsATileAndItsButtonOpensItsPage) {
  HouseAdCatalog c = HouseAdCatalog::parse(
      t.assets(), R"({"ads": [{"id": "x", "title": "Xylo", "app": 1}]})", "ads/test.json", kApps);
  ASSERT_EQ(c.cards.size(), 1u);
  // The card gives only an index and no button text: app 1 resolves to the second link, and the
  // action falls back to its default.
  EXPECT_EQ(c.cards[0].link, kApps[1]);
  EXPECT_EQ(c.cards[0].action, "Get it");
  EXPECT_TRUE(c.cards[0].icon.empty());
}

// Checks both sides of the 0.5 s load: nothing at 0.4 s, the answer by 0.6 s. The load is written
// out here because loadRewarded() steps past the whole wait at once.
TEST_F(HouseFixture, ALoadTakesItsTimeAndAnswersOnTheServicesThread) {
  Loaded<services::RewardedAd> l;
  ads->loadRewarded("u", request, [&](auto ad, auto e) {
    l = {ad, e, std::this_thread::get_id(), true};
  });
  t.stepSeconds(0.4);
  EXPECT_FALSE(l.answered) << "0.5 s to load";
  t.stepSeconds(0.2);
  ASSERT_TRUE(l.answered);
  ASSERT_TRUE(l.ad);
  EXPECT_FALSE(l.error);
  EXPECT_NE(l.on, main) << "as a network SDK answers: off the main thread";
  EXPECT_TRUE(l.ad->canShow());
}

// The switch must reach both ways of reporting a failure: the callback of a full-screen ad's load
// and the onLoadFailed event of a banner.
TEST_F(HouseFixture, TheFailSwitchMakesEveryLoadFail) {
  ads->setFailLoads(true);
  Loaded<services::RewardedAd> l = loadRewarded();
  ASSERT_TRUE(l.answered);
  EXPECT_FALSE(l.ad);
  ASSERT_TRUE(l.error);
  EXPECT_EQ(l.error->code, AdError::kNoFill);
  std::optional<AdError> bannerError;
  auto banner =
      ads->createBanner("b", services::BannerSize::Standard, services::AdPosition::Bottom);
  // Set before load(), so the failure can't arrive with no handler in place.
  banner->events.onLoadFailed = [&](const AdError& e) { bannerError = e; };
  banner->load(request);
  t.stepSeconds(0.6);
  ASSERT_TRUE(bannerError);
  EXPECT_EQ(bannerError->message, "no fill (ads.house.fail_loads is on)");
}

// Follows the order of events through a 3 s ad. After one frame and 2.5 s about 0.5 s remain and
// no reward has come; 0.6 s more passes the end and pays, and only then does closing add its own
// entry.
TEST_F(HouseFixture, ARewardedAdPaysOnlyWhenWatchedToItsEnd) {
  auto l = loadRewarded();
  ASSERT_TRUE(l.ad);
  std::vector<std::string> story;
  std::thread::id rewardOn;
  l.ad->events.onOpened = [&] { story.push_back("opened"); };
  l.ad->events.onImpression = [&] { story.push_back("impression"); };
  l.ad->events.onClosed = [&] { story.push_back("closed"); };
  l.ad->show([&](const services::Reward& r) {
    story.push_back("reward " + std::to_string(static_cast<int>(r.amount)));
    rewardOn = std::this_thread::get_id();
  });
  // Already true before any frame has run: show() itself uses the ad up.
  EXPECT_FALSE(l.ad->canShow()) << "an ad is shown once";
  t.step();
  ASSERT_NE(screens().fullScreen(), nullptr);
  EXPECT_EQ(screens().fullScreen()->name(), "Rewarded");
  t.stepSeconds(2.5);
  // The tolerance takes in the single frame stepped before the 2.5 s.
  EXPECT_NEAR(screens().remaining(), 0.5, 0.05);
  EXPECT_EQ(story, (std::vector<std::string>{"opened", "impression"}));
  t.stepSeconds(0.6);
  EXPECT_EQ(story.back(), "reward 1");
  EXPECT_NE(rewardOn, main);
  ASSERT_NE(screens().closeButton(), nullptr);
  screens().closeButton()->press();
  t.step();
  EXPECT_EQ(story.back(), "closed");
  EXPECT_EQ(screens().fullScreen(), nullptr);
}

// The first press, 1 s in, only brings up the question. The 5 s that follow would outlast the ad's
// remaining 2 s if it kept running, so more than 1.5 s left proves that it is paused.
TEST_F(HouseFixture, LeavingARewardedAdEarlyAsksFirstAndPaysNothing) {
  auto l = loadRewarded();
  bool rewarded = false, closed = false;
  l.ad->events.onClosed = [&] { closed = true; };
  l.ad->show([&](const services::Reward&) { rewarded = true; });
  t.stepSeconds(1);
  screens().closeButton()->press();  // the close button asks...
  t.stepSeconds(5);                  // ...and the ad waits while it asks
  EXPECT_GT(screens().remaining(), 1.5);
  EXPECT_FALSE(closed);
  // Fetched again, since closeButton() now gives the question's button and no longer the one
  // pressed before.
  ui::Button* leave = screens().closeButton();
  ASSERT_NE(leave, nullptr);
  EXPECT_EQ(leave->object().name(), "Leave");
  leave->press();
  t.step(2);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(rewarded);
}

// The wait is 2 s: at 1.5 s there is no close button at all, at 2.1 s there is one and it works.
TEST_F(HouseFixture, AnInterstitialCanBeClosedOnlyAfterItsWait) {
  std::shared_ptr<services::InterstitialAd> ad;
  ads->loadInterstitial("i", request, [&](auto a, auto) { ad = a; });
  t.stepSeconds(0.6);
  ASSERT_TRUE(ad);
  bool closed = false;
  ad->events.onClosed = [&] { closed = true; };
  ad->show();
  t.stepSeconds(1.5);
  EXPECT_EQ(screens().closeButton(), nullptr);
  t.stepSeconds(0.6);
  ASSERT_NE(screens().closeButton(), nullptr);
  screens().closeButton()->press();
  t.step();
  EXPECT_TRUE(closed);
}

// Both ads load in the same 0.6 s, so the second is ready and fails only because the first holds
// the screen. It is told through onFailedToShow.
TEST_F(HouseFixture, ASecondFullScreenAdFailsToShowWhileOneIsUp) {
  std::shared_ptr<services::InterstitialAd> a, b;
  ads->loadInterstitial("i", request, [&](auto ad, auto) { a = ad; });
  ads->loadInterstitial("i", request, [&](auto ad, auto) { b = ad; });
  t.stepSeconds(0.6);
  std::optional<AdError> failed;
  b->events.onFailedToShow = [&](const AdError& e) { failed = e; };
  a->show();
  b->show();
  t.step();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message, "another ad is on screen");
}

// destroy() is the caller's own act, so the ad goes from the screen but onClosed must stay silent.
TEST_F(HouseFixture, ADestroyedAdLeavesTheScreenWithoutAWord) {
  auto l = loadRewarded();
  bool closed = false;
  l.ad->events.onClosed = [&] { closed = true; };
  l.ad->show([](const services::Reward&) {});
  t.step();
  l.ad->destroy();
  t.step(2);
  EXPECT_EQ(screens().fullScreen(), nullptr);
  EXPECT_FALSE(closed);
}

// Loading and visibility are separate: hidden while its load runs, the banner still reports
// onLoaded but is not on screen until show(). The tap must count one click and open one link, and
// destroy() must take the banner down.
TEST_F(HouseFixture, ABannerIsOnScreenWhileLoadedAndShownAndATapOpensAnApp) {
  auto banner = ads->createBanner("b", services::BannerSize::MediumRectangle,
                                  services::AdPosition::BottomLeft);
  int loaded = 0, impressions = 0, clicks = 0;
  banner->events.onLoaded = [&] { ++loaded; };
  banner->events.onImpression = [&] { ++impressions; };
  banner->events.onClick = [&] { ++clicks; };
  banner->load(request);
  banner->hide();
  t.stepSeconds(0.6);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(screens().bannerOnScreen(AdFormat::MediumRectangle), nullptr) << "loaded but hidden";
  banner->show();
  t.step(2);
  SceneObject* rect = screens().bannerOnScreen(AdFormat::MediumRectangle);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(impressions, 1);
  // The shipped catalog's rectangle starts at its second card, an app.
  ASSERT_NE(rect->findChild("Action"), nullptr);
  rect->findChild("Action")->getComponent<ui::Button>()->press();
  t.step();
  EXPECT_EQ(clicks, 1);
  // The whole list is compared, so a second opened link would fail as well.
  EXPECT_EQ(links->opened(), std::vector<std::string>{kApps[0]});
  banner->destroy();
  t.step();
  EXPECT_EQ(screens().bannerOnScreen(AdFormat::MediumRectangle), nullptr);
}

TEST_F(HouseFixture, TheInspectorListsEveryFormatAndCanMakeLoadsFail) {
  // The outer optional says whether the callback came, the inner one holds the error if opening
  // failed. A plain optional could not tell success from no answer.
  std::optional<std::optional<AdError>> answer;
  ads->openInspector([&](std::optional<AdError> e) { answer = e; });
  // Gives the inspector one request to count, seen below as asked 1, filled 1.
  loadRewarded();
  t.step();
  ASSERT_TRUE(answer);
  EXPECT_FALSE(*answer) << "it opened";
  SceneObject* panel = screens().inspector();
  ASSERT_NE(panel, nullptr);
  // A copy of the text as it stands after that one load; the later failing load does not change
  // what is checked.
  const std::string text = panel->findChild("State")->getComponent<ui::Text>()->text;
  for (const char* f : {"banner", "medium rectangle", "interstitial", "rewarded", "app open"})
    EXPECT_NE(text.find(std::string(f) + ":"), std::string::npos) << f << " in\n" << text;
  EXPECT_NE(text.find("unit \"rewarded-unit\": asked 1, filled 1"), std::string::npos) << text;
  // Pressing the button must have the same effect as setFailLoads(true): the next load ends in an
  // error.
  panel->findChild("FailLoads")->getComponent<ui::Button>()->press();
  auto l = loadRewarded();
  EXPECT_TRUE(l.error) << "the inspector's switch";
}

// The program finds an AdService either way, so callers need no null check: with ads off it is the
// NoAdService. Each pass builds its own runtime, so nothing provided in the first reaches the
// second.
TEST(HouseAdsInstall, TheProgramGetsTheHouseAdsOrWithAdsOffNone) {
  for (bool enabled : {true, false}) {
    testsupport::TestRuntime t;
    services::MainThreadExecutor::install(t.rt);
    ui::installUi(t.rt, {.screen = {1280, 720, 96}});
    auto config = std::make_shared<services::Config>();
    ASSERT_TRUE(config->mergeString(
        enabled ? "[ads]\nenabled = true\n" : "[ads]\nenabled = false\n", "test"));
    t.rt.services().provide<services::Config>(config);
    // Set up before installHouseAds() so that it catches the line logged there; that line must
    // appear only when ads are off.
    LogCapture logs;
    installHouseAds(t.rt, true);
    auto* ads = t.rt.services().get<services::AdService>();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(dynamic_cast<HouseAdService*>(ads) != nullptr, enabled);
    EXPECT_EQ(dynamic_cast<services::NoAdService*>(ads) != nullptr, !enabled);
    EXPECT_EQ(logs.contains("Ads are off (ads.enabled = false in the settings file)"), !enabled);
  }
}
