// Menu: start-up, continue and new game, the objective line, and starting a
// play (interstitial, the wait, the load with its bar and a tip).
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/reachability.hpp"
#include "engine/services/scripted_ad_service.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/menu/menu.hpp"
#include "tests/game/support/game_world.hpp"

using namespace engine;
using gametest::GameWorld;
using services::AdFormat;

namespace {

// Hands out a plain reference into the loaded menu scene, so it may be used only while that scene
// lives. A test that steps past the scene swap has to hold a Ref and check it instead.
game::Menu& menuOf(GameWorld& w) { return *w.find<game::Menu>(); }

std::string textAt(GameWorld& w, const std::string& path) {
  // An object without a Text component yields a visible marker, so a failed comparison shows that
  // the component was missing rather than that the text was wrong.
  auto* t = w.object(path)->getComponent<ui::Text>();
  return t ? t->text : "<no text>";
}

// A menu visit with "LevelNo" at `level` on a record of an earlier run.
void visit(GameWorld& w, int level) {
  // The level is written after the returning player's record and before the visit, so it is the
  // value the menu finds at start-up. A fatal assertion returns from its function without a value,
  // which is why this helper is void.
  w.returningPlayer();
  w.storeValue("LevelNo", level);
  ASSERT_TRUE(w.visitMenu());
}

constexpr const char* kComingSoon =
    "More chapters coming soon.\nWould you like to start a new game?";

}  // namespace

TEST(MenuStartUp, AFreshStoreGetsItsRecordAndShowsNothingToContinue) {
  GameWorld w;
  ASSERT_TRUE(w.load(0));
  w.step();
  for (const char* key : {"init", "firsttime"}) EXPECT_EQ(w.stored(key), 1) << key;
  for (const char* key : {"LevelNo", "gems", "diamonds", "tempLighter", "tempCandle", "tempTorch",
                          "tempLantern", "candle", "torch", "lantern"})
    EXPECT_EQ(w.stored(key), 0) << key;
  // The lighter is owned in the family of the controller that started first.
  EXPECT_EQ(w.stored("NewLighterBtn"), 1);
  EXPECT_EQ(textAt(w, "/Menu/Balances/Gems/Value"), "0");
  EXPECT_EQ(textAt(w, "/Menu/Balances/Diamonds/Value"), "0");
  EXPECT_FALSE(w.object("/Menu/MainPanel/Continue")->activeSelf());
  // Counting the events, rather than asking whether one was sent, also catches a gift reported
  // twice.
  EXPECT_EQ(std::count(w.analytics->events().begin(), w.analytics->events().end(),
                       "Item Purchased lighter"),
            1);
  EXPECT_EQ(menuOf(w).level(), 0);
  EXPECT_EQ(menuOf(w).level1(), 1);
}

TEST(MenuStartUp, ASecondVisitSendsNoGiftAgainAndClearsTheLends) {
  GameWorld w;
  // These two flags are what a first start leaves behind, as the test above shows; setting them by
  // hand makes this load a later visit. The gems must survive it while the lent torch is cleared,
  // so a start-up that wiped the whole record would fail.
  w.storeValue("init", 1);
  w.storeValue("firsttime", 1);
  w.storeValue("tempTorch", 1);
  w.storeValue("gems", 30);
  ASSERT_TRUE(w.load(0));
  w.step();
  EXPECT_FALSE(w.sentEvent("Item Purchased lighter"));
  EXPECT_EQ(w.stored("tempTorch"), 0);
  EXPECT_EQ(w.stored("gems"), 30);
  EXPECT_EQ(textAt(w, "/Menu/Balances/Gems/Value"), "30");
}

struct ProgressCase {
  int stored;
  bool continueShown;
  const char* line;  // after back()
  bool comingSoon;
};

class MenuProgress : public testing::TestWithParam<ProgressCase> {};

TEST_P(MenuProgress, ContinueAndTheObjectiveLineFollowTheStoredNumber) {
  const ProgressCase& k = GetParam();
  GameWorld w;
  visit(w, k.stored);
  // Continue is settled by the visit alone, so it is read before back(), and again afterwards to
  // show that back() leaves it as it was.
  EXPECT_EQ(w.object("/Menu/MainPanel/Continue")->activeSelf(), k.continueShown);
  menuOf(w).back();
  EXPECT_EQ(textAt(w, "/Menu/MainPanel/Objective"), k.line);
  EXPECT_EQ(w.object("/Menu/MainPanel/ComingSoon")->activeSelf(), k.comingSoon);
  EXPECT_EQ(w.object("/Menu/MainPanel/Continue")->activeSelf(), k.continueShown);
}

// The line shows the stored number plus one: 4 gives "Objective # 5". The cases sit on the edges:
// 0 has nothing to continue, 9 is the last to give a numbered line, and 10 switches to the
// completed text.
INSTANTIATE_TEST_SUITE_P(Stored, MenuProgress,
                         testing::Values(ProgressCase{0, false, "Objective # 1", false},
                                         ProgressCase{4, true, "Objective # 5", false},
                                         ProgressCase{9, true, "Objective # 10", false},
                                         ProgressCase{10, true, "Objectives completed", true}));

TEST(MenuProgress, AtObjectiveFourNewGameAsksToResetWithTheRefusalSound) {
  GameWorld w;
  visit(w, 4);
  menuOf(w).newGameButton();
  EXPECT_TRUE(w.object("/Menu/NewPanel")->activeSelf());
  // The question counts finished objectives, so it says 4 where the objective line for the same
  // record says 5.
  EXPECT_EQ(textAt(w, "/Menu/NewPanel/Card/Question"),
            "You have completed 4 objectives.\nWould you like to reset?");
  EXPECT_FALSE(w.object("/Menu/ItemPanel")->activeSelf());
  menuOf(w).continueGame();
  EXPECT_TRUE(w.object("/Menu/ItemPanel")->activeSelf());
}

TEST(MenuProgress, AtTenContinueAsksTheComingSoonQuestionAndOffersNoPlay) {
  GameWorld w;
  w.useSlice();
  visit(w, 10);
  menuOf(w).continueGame();
  EXPECT_TRUE(w.object("/Menu/NewPanel")->activeSelf());
  EXPECT_EQ(textAt(w, "/Menu/NewPanel/Card/Question"), kComingSoon);
  EXPECT_FALSE(w.object("/Menu/ItemPanel")->activeSelf());
  // START reached some other way still starts no play.
  menuOf(w).StartGame();
  // Four seconds outlasts the roughly 2.55 seconds within which the online test expects the load
  // call, so a play wrongly started would show here.
  w.stepSeconds(4);
  EXPECT_EQ(w.scenes().activeBuildIndex(), 0);
  EXPECT_FALSE(w.object("/Menu/Loading")->activeSelf());
}

TEST(MenuProgress, NewGameFromTenResetsTheLineAndHidesComingSoon) {
  GameWorld w;
  visit(w, 10);
  menuOf(w).back();
  // Must hold first, or the later check that newGame() hides the notice would prove nothing.
  ASSERT_TRUE(w.object("/Menu/MainPanel/ComingSoon")->activeSelf());
  menuOf(w).newGame();
  EXPECT_EQ(w.stored("LevelNo"), 0);
  EXPECT_TRUE(w.object("/Menu/ItemPanel")->activeSelf());
  EXPECT_FALSE(w.object("/Menu/MainPanel/ComingSoon")->activeSelf());
  EXPECT_EQ(textAt(w, "/Menu/MainPanel/Objective"), "Objective # 1");
  // back() no longer brings the start-up's "Objectives completed" back.
  menuOf(w).back();
  EXPECT_EQ(textAt(w, "/Menu/MainPanel/Objective"), "Objective # 1");
  EXPECT_FALSE(w.object("/Menu/MainPanel/ComingSoon")->activeSelf());
  EXPECT_FALSE(w.object("/Menu/MainPanel/Continue")->activeSelf());
}

// ---------------------------------------------------------------------------
// Starting a play

TEST(MenuStart, OnlineTheInterstitialComesAfterOneSecondAndTheLoadAfterTheWait) {
  GameWorld w;
  w.useSlice();
  visit(w, 2);
  w.step(2);
  // The ad service is initialized, then filled, and both come before StartGame(), so an
  // interstitial is ready when the wait begins.
  w.ads->completeInitialization();
  w.step(2);
  ASSERT_TRUE(w.ads->fill(AdFormat::Interstitial));
  w.step();
  menuOf(w).StartGame();
  EXPECT_TRUE(w.object("/Menu/Loading")->activeSelf());
  EXPECT_TRUE(w.object("/Menu/LoadingAd")->activeSelf()) << "the ad overlay during the wait";
  EXPECT_FALSE(textAt(w, "/Menu/Loading/Tip").empty()) << "a tip is drawn";
  // The two steps bracket the one-second mark: nothing at 0.9 s, the ad on screen by 1.1 s.
  w.stepSeconds(0.9);
  EXPECT_FALSE(w.ads->onScreen(AdFormat::Interstitial));
  w.stepSeconds(0.2);
  EXPECT_TRUE(w.ads->onScreen(AdFormat::Interstitial));
  EXPECT_FALSE(w.object("/Menu/LoadingAd")->activeSelf());
  EXPECT_EQ(w.scenes().activeBuildIndex(), 0);
  EXPECT_EQ(menuOf(w).loading, nullptr) << "no load before the wait is over";
  // Capturing from here means the message has to come between about 1.1 and 2.55 seconds after the
  // start, not earlier.
  LogCapture logs;
  w.stepSeconds(1.45);
  EXPECT_TRUE(logs.contains("I am Call"));
  w.stepUntil([&] { return w.scenes().activeBuildIndex() == 1; }, 600);
  EXPECT_EQ(w.scenes().activeBuildIndex(), 1);
}

TEST(MenuStart, OfflineThereIsNoInterstitialAndTheBarRisesToOneWithOneSwap) {
  GameWorld w;  // the Ward itself: its load takes frames for the bar to show
  visit(w, 0);
  w.network->set(services::Reachability::NotReachable);
  LogCapture logs;
  menuOf(w).StartGame();
  EXPECT_TRUE(logs.contains("No Internet"));
  EXPECT_FALSE(w.object("/Menu/LoadingAd")->activeSelf());
  Ref<ui::Image> bar(*w.object("/Menu/Loading/Bar/Fill")->getComponent<ui::Image>());
  // The swap takes the menu away while the loop still runs, so it is held by a Ref that can be
  // tested before each use.
  Ref<game::Menu> menu(menuOf(w));
  EXPECT_EQ(bar->fillAmount, 0);
  // Each frame until the swap: what the bar shows once the load has begun.
  std::shared_ptr<scene::SceneLoad> load;
  std::vector<float> fills;
  // The swap is recognised by the active scene's address changing; if that never happens, the loop
  // gives up after 900 steps with swaps still 0.
  Scene* before = &w.scene();
  int swaps = 0;
  for (int i = 0; i < 900 && swaps == 0; ++i) {
    w.step();
    if (&w.scene() != before) {
      ++swaps;
      break;
    }
    // The load stays null during the wait, so bar values are gathered only once it has begun.
    if (menu && menu->loading) {
      // Sharing ownership keeps the load readable after the menu that started it is gone.
      load = menu->loading;
      fills.push_back(bar->fillAmount);
    }
  }
  w.step(30);
  EXPECT_EQ(w.scenes().activeBuildIndex(), 1);
  EXPECT_EQ(swaps, 1);
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->status(), scene::LoadStatus::Ready);
  // The loop leaves on the swap before reading the bar again, so the closing value comes from the
  // load itself. The three values required below therefore mean at least two frames of the bar;
  // equal neighbours such as 0.5, 0.5, 1 still count as sorted.
  fills.push_back(load->progress());
  ASSERT_GE(fills.size(), 3u) << "the bar is seen filling over frames";
  EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end())) << "the bar never goes back";
  EXPECT_FLOAT_EQ(fills.back(), 1.0f);
  EXPECT_EQ(w.ads->count(services::ScriptedAdService::Op::Show, AdFormat::Interstitial), 0u);
}

TEST(MenuStart, TheTipIsOneOfTheScenesTips) {
  GameWorld w;
  visit(w, 0);
  game::Menu& m = menuOf(w);
  ASSERT_FALSE(m.loadingHints.empty());
  // Several draws are checked because the tip may differ from one start to the next.
  for (int i = 0; i < 5; ++i) {
    m.StartGame();
    std::string tip = textAt(w, "/Menu/Loading/Tip");
    EXPECT_NE(std::find(m.loadingHints.begin(), m.loadingHints.end(), tip), m.loadingHints.end())
        << tip;
    // Drops the pending load before the next start, so calls do not pile up. No frame is stepped
    // in the loop, so the menu and its tips stay in place throughout.
    m.cancelInvoke("loadScene");
  }
}
