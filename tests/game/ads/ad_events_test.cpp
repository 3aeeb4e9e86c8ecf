// Every row of the ad controller's event table, over the scripted service:
// the line it prints (word for word) and the notification list it raises.
#include <gtest/gtest.h>

#include "tests/game/ads/ad_world.hpp"

using namespace engine;
using gametest::AdWorld;
using services::AdFormat;

namespace {

// Counts the notifications the controller raises (bound by name, as a scene would).
class AdNotes : public Behaviour {
 public:
  int loaded = 0, failed = 0, opening = 0, closed = 0;
  void Loaded() { ++loaded; }
  void Failed() { ++failed; }
  void Opening() { ++opening; }
  void Closed() { ++closed; }
  // The strings are what a MethodBinding's method field has to spell: the test binds "Loaded" and
  // so on, and a name left out here could not be reached that way.
  static void bind(ClassBuilder<AdNotes>& b) {
    b.method("Loaded", &AdNotes::Loaded)
        .method("Failed", &AdNotes::Failed)
        .method("Opening", &AdNotes::Opening)
        .method("Closed", &AdNotes::Closed);
  }
};
GH_REGISTER_COMPONENT(AdNotes);

// The first three answer a load request and need no ad yet; the other six happen to an ad that has
// already been filled. Opened is used for banners only, since a full-screen ad opens by being
// shown.
enum class Event {
  Loaded,
  LoadFailed,
  LoadEmpty,
  Impression,
  Click,
  Opened,
  Closed,
  FailedToShow,
  Paid
};
// One table entry, run as one test. The name becomes part of the gtest test name, so it has to be
// unique and made of letters, digits and underscores.
struct Row {
  const char* name;
  AdFormat format;
  Event event;
  const char* line;  // printed exactly once
  // Notifications raised: loaded, failed to load, opening, closed. Rows past
  // the load fill the ad first (a banner's loaded), and a full-screen ad is
  // shown first (its opening).
  const char* notes;
};

// True for the two formats that raise() never shows: once filled they can take events at once,
// while the other three must be brought on screen first.
bool banner(AdFormat f) { return f == AdFormat::Banner || f == AdFormat::MediumRectangle; }

// Brings the ad of `format` to where the event can happen, then raises it.
void raise(AdWorld& w, const Row& r) {
  auto& ads = w.service();
  game::GoogleAdMobControllerM& c = w.ads();
  switch (r.event) {
    case Event::Loaded: ASSERT_TRUE(ads.fill(r.format)); return w.step();
    case Event::LoadFailed:
      ASSERT_TRUE(ads.fail(r.format, {services::AdError::kNoFill, "no fill"}));
      return w.step();
    case Event::LoadEmpty: ASSERT_TRUE(ads.answerEmpty(r.format)); return w.step();
    default: break;
  }
  // From here on the ad must exist. For a banner this fill accounts for the leading 1 in notes
  // such as "1010"; a full-screen load raises no notification, so those rows begin with 0.
  ASSERT_TRUE(ads.fill(r.format));
  w.step();
  if (!banner(r.format)) {
    // Armed before the show it is meant to spoil. The opening then never comes, which is why these
    // rows expect "0000" and not "0010".
    if (r.event == Event::FailedToShow) ads.failNextShow(r.format, {7, "the screen is busy"});
    if (r.format == AdFormat::Interstitial) c.ShowInterstitialAd();
    if (r.format == AdFormat::Rewarded) c.ShowRewardedAd();
    if (r.format == AdFormat::AppOpen) {
      // The app-open ad gets no show call here: coming back to the foreground triggers it. The
      // extra frame lets the controller take the notice before the show gets its own frame below.
      ads.notifyAppState(services::AppState::Background);
      ads.notifyAppState(services::AppState::Foreground);
      w.step();
    }
    w.step();
  }
  switch (r.event) {
    case Event::Impression: ASSERT_TRUE(ads.impression(r.format)); break;
    case Event::Click: ASSERT_TRUE(ads.click(r.format)); break;
    case Event::Opened:
      ASSERT_TRUE(banner(r.format));
      ASSERT_TRUE(ads.openBanner(r.format));
      break;
    case Event::Closed:
      // A banner has to be open before it can close, so banner_closed counts both: loaded 1,
      // opening 1, closed 1. A full-screen ad is already on screen and adds only the closing to
      // its "0010".
      if (banner(r.format)) {
        ASSERT_TRUE(ads.openBanner(r.format));
      }
      ASSERT_TRUE(ads.close(r.format));
      break;
    case Event::Paid: ASSERT_TRUE(ads.paid(r.format, {"USD", 1500})); break;
    default: break;
  }
  w.step();
}

}  // namespace

// Instantiated with the prefix Rows, so these tests run as Rows/AdEventTable; the plain TESTs
// further down share the name but form a suite of their own and don't use this fixture.
class AdEventTable : public testing::TestWithParam<Row> {};

TEST_P(AdEventTable, PrintsItsLineAndRaisesItsNotification) {
  const Row& r = GetParam();
  AdWorld w;
  w.start(0);  // the menu: no level to hold back an app-open ad
  game::GoogleAdMobControllerM& c = w.ads();
  SceneObject& notes = w.rt.world().persistentScene().createObject("Notes");
  AdNotes& n = notes.addComponent<AdNotes>();
  // Makes a list with a single entry, so each raise of an event adds exactly one to its counter.
  // The target is the object, and the method is found by its bound name.
  auto binding = [&](const char* method) {
    MethodBinding b;
    b.target = Ref<SceneObject>(notes);
    b.method = method;
    return std::vector<MethodBinding>{b};
  };
  c.OnAdLoadedEvent = binding("Loaded");
  c.OnAdFailedToLoadEvent = binding("Failed");
  c.OnAdOpeningEvent = binding("Opening");
  c.OnAdClosedEvent = binding("Closed");

  // Created once start() has run, so lines from initialization and the first requests stay out of
  // the counts.
  LogCapture logs;
  raise(w, r);
  // A failed ASSERT in raise() only returns from raise(); without this check the counts below
  // would be judged for an event that never happened.
  if (HasFatalFailure()) return;
  EXPECT_EQ(logs.count(r.line), 1u);
  // Joins the counts in the order of notes. banner_closed gives 1, 0, 1, 1 and so "1011"; a second
  // load notification would make it "2011" and fail.
  const std::string got = std::to_string(n.loaded) + std::to_string(n.failed) +
                          std::to_string(n.opening) + std::to_string(n.closed);
  EXPECT_EQ(got, r.notes) << "loaded, failed, opening, closed";
  // A rectangle's events never print the standard banner's lines.
  if (r.format == AdFormat::MediumRectangle) {
    // rfind with position 0 tests only for a prefix. "Rec Banner ad loaded." has the words at
    // index 4, so it returns npos and passes; a line starting with "Banner ad" returns 0 and
    // fails.
    for (const auto& l : logs.lines()) EXPECT_NE(l.text.rfind("Banner ad", 0), 0u) << l.text;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, AdEventTable, testing::Values(
    Row{"banner_loaded", AdFormat::Banner, Event::Loaded, "Banner ad loaded.", "1000"},
    Row{"banner_load_failed", AdFormat::Banner, Event::LoadFailed, "Banner ad failed to load with error: no fill", "0100"},
    Row{"banner_impression", AdFormat::Banner, Event::Impression, "Banner ad recorded an impression.", "1000"},
    Row{"banner_click", AdFormat::Banner, Event::Click, "Banner ad recorded a click.", "1000"},
    Row{"banner_opened", AdFormat::Banner, Event::Opened, "Banner ad opening.", "1010"},
    Row{"banner_closed", AdFormat::Banner, Event::Closed, "Banner ad closed.", "1011"},
    Row{"banner_paid", AdFormat::Banner, Event::Paid, "Banner ad received a paid event. (currency: USD, value: 1500)", "1000"},
    Row{"rect_loaded", AdFormat::MediumRectangle, Event::Loaded, "Rec Banner ad loaded.", "1000"},
    Row{"rect_load_failed", AdFormat::MediumRectangle, Event::LoadFailed, "Rec Banner ad failed to load with error: no fill", "0100"},
    Row{"rect_impression", AdFormat::MediumRectangle, Event::Impression, "Rec Banner ad recorded an impression.", "1000"},
    Row{"rect_click", AdFormat::MediumRectangle, Event::Click, "Rec Banner ad recorded a click.", "1000"},
    Row{"rect_opened", AdFormat::MediumRectangle, Event::Opened, "Rec Banner ad opening.", "1010"},
    Row{"rect_closed", AdFormat::MediumRectangle, Event::Closed, "Rec Banner ad closed.", "1011"},
    Row{"rect_paid", AdFormat::MediumRectangle, Event::Paid, "Rec Banner ad received a paid event. (currency: USD, value: 1500)", "1000"},
    Row{"interstitial_loaded", AdFormat::Interstitial, Event::Loaded, "Interstitial ad loaded.", "0000"},
    Row{"interstitial_load_failed", AdFormat::Interstitial, Event::LoadFailed, "Interstitial ad failed to load with error: no fill", "0000"},
    Row{"interstitial_load_empty", AdFormat::Interstitial, Event::LoadEmpty, "Interstitial ad failed to load.", "0000"},
    Row{"interstitial_impression", AdFormat::Interstitial, Event::Impression, "Interstitial ad recorded an impression.", "0010"},
    Row{"interstitial_click", AdFormat::Interstitial, Event::Click, "Interstitial ad recorded a click.", "0010"},
    Row{"interstitial_closed", AdFormat::Interstitial, Event::Closed, "Interstitial ad closed.", "0011"},
    Row{"interstitial_failed_to_show", AdFormat::Interstitial, Event::FailedToShow, "Interstitial ad failed to show with error: the screen is busy", "0000"},
    Row{"interstitial_paid", AdFormat::Interstitial, Event::Paid, "Interstitial ad received a paid event. (currency: USD, value: 1500)", "0010"},
    Row{"rewarded_loaded", AdFormat::Rewarded, Event::Loaded, "Rewarded ad loaded.", "0000"},
    Row{"rewarded_load_failed", AdFormat::Rewarded, Event::LoadFailed, "Rewarded ad failed to load with error: no fill", "0000"},
    Row{"rewarded_load_empty", AdFormat::Rewarded, Event::LoadEmpty, "Rewarded ad failed to load.", "0000"},
    Row{"rewarded_impression", AdFormat::Rewarded, Event::Impression, "Rewarded ad recorded an impression.", "0010"},
    Row{"rewarded_click", AdFormat::Rewarded, Event::Click, "Rewarded ad recorded a click.", "0010"},
    Row{"rewarded_closed", AdFormat::Rewarded, Event::Closed, "Rewarded ad closed.", "0011"},
    Row{"rewarded_failed_to_show", AdFormat::Rewarded, Event::FailedToShow, "Rewarded ad failed to show with error: the screen is busy", "0000"},
    Row{"rewarded_paid", AdFormat::Rewarded, Event::Paid, "Rewarded ad received a paid event. (currency: USD, value: 1500)", "0010"},
    Row{"app_open_loaded", AdFormat::AppOpen, Event::Loaded, "App Open ad loaded. Please background the app and return.", "0000"},
    Row{"app_open_load_failed", AdFormat::AppOpen, Event::LoadFailed, "App open ad failed to load with error: no fill", "0000"},
    Row{"app_open_load_empty", AdFormat::AppOpen, Event::LoadEmpty, "App open ad failed to load.", "0000"},
    Row{"app_open_impression", AdFormat::AppOpen, Event::Impression, "App open ad recorded an impression.", "0010"},
    Row{"app_open_click", AdFormat::AppOpen, Event::Click, "App open ad recorded a click.", "0010"},
    Row{"app_open_closed", AdFormat::AppOpen, Event::Closed, "App open ad closed.", "0011"},
    Row{"app_open_failed_to_show", AdFormat::AppOpen, Event::FailedToShow, "App open ad failed to show with error: the screen is busy", "0000"},
    Row{"app_open_paid", AdFormat::AppOpen, Event::Paid, "App open ad received a paid event. (currency: USD, value: 1500)", "0010"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(AdEventTable, FullScreenOpeningsPrintTheirOwnWords) {
  // Opening is the one event whose words differ by format ("opened" for app open).
  AdWorld w;
  w.start(0);
  LogCapture logs;
  auto& ads = w.service();
  ASSERT_TRUE(ads.fill(AdFormat::Interstitial));
  ASSERT_TRUE(ads.fill(AdFormat::Rewarded));
  ASSERT_TRUE(ads.fill(AdFormat::AppOpen));
  w.step();
  w.ads().ShowInterstitialAd();
  w.step();
  ads.close(AdFormat::Interstitial);
  w.ads().ShowRewardedAd();
  w.step();
  ads.close(AdFormat::Rewarded);
  w.step();
  // The foreground notice alone brings up the app-open ad. It is sent after the rewarded ad has
  // closed and had its frame.
  ads.notifyAppState(services::AppState::Foreground);
  w.step(3);  // the notice, the show, the opening
  EXPECT_EQ(logs.count("Interstitial ad opening."), 1u);
  EXPECT_EQ(logs.count("Rewarded ad opening."), 1u);
  EXPECT_EQ(logs.count("App open ad opened."), 1u);
  EXPECT_EQ(logs.count("App State is Foreground"), 1u);
  EXPECT_EQ(logs.count("Requesting App Open ad."), 0u) << "the app-open ad is still on screen";
}

TEST(AdEventTable, NothingIsPrintedWithoutIsPrintButTheAlwaysLines) {
  // Merged over the is_print = true that AdWorld sets itself, and before start() creates a
  // controller.
  AdWorld w("[ads]\nis_print = false\n");
  w.start(0);
  LogCapture logs;
  ASSERT_TRUE(w.service().fill(AdFormat::Banner));
  ASSERT_TRUE(w.service().fill(AdFormat::Rewarded));
  w.step();
  w.ads().ShowRewardedAd();
  w.step();
  w.service().grantReward({"gems", 50});
  w.service().notifyAppState(services::AppState::Background);
  w.step();
  // The fills, the show and the reward did happen above; the setting holds back their status
  // lines, while the two lines expected at the end print regardless of it.
  EXPECT_FALSE(logs.contains("Banner ad loaded."));
  EXPECT_FALSE(logs.contains("Rewarded ad opening."));
  EXPECT_FALSE(logs.containsSubstring("Rewarded ad granted a reward"));
  EXPECT_TRUE(logs.contains("rewards Granted"));
  EXPECT_TRUE(logs.contains("App State is Background"));
}
