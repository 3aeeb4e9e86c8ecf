/*
 * Drives the game scene through its buttons and the gameplay component's methods, then checks what
 * follows: panels, texts, stored values, time scale, sound and ad calls. Most tests start from the
 * Level fixture, where the beginning of play has already run; the first builds its world by hand
 * because it has to act before that frame. Two clocks matter: a hint counts scaled time and waits
 * during a pause, while the ad asked for by the pause counts real time and goes on. The ways out
 * of the level share one table, run from a stopped clock so that a changed time scale shows.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/services/reachability.hpp"
#include "engine/services/scripted_ad_service.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/level/gameplay.hpp"
#include "game/player/fixed_touch_field.hpp"
#include "tests/game/level/level_fixture.hpp"

using namespace engine;
using gametest::GameWorld;
using gametest::Level;
using Op = services::ScriptedAdService::Op;
using services::AdFormat;

TEST(Level, BeginningOfPlayShowsBalancesAndAsksForTheBanner) {
  GameWorld w;
  w.useSlice();
  w.storeValue("LevelNo", 2);
  w.storeValue("gems", 130);
  w.storeValue("diamonds", 7);
  SceneObject& ads = w.rt.world().persistentScene().createObject("AdController");
  ads.addComponent<game::GoogleAdMobControllerM>();
  ASSERT_TRUE(w.load(1));
  // Set between the load and the first frame, so the 1 read after the step can only come from the
  // beginning of play.
  w.rt.clock().setTimeScale(0.5f);
  w.step();
  EXPECT_EQ(w.rt.clock().timeScale(), 1.0f);
  EXPECT_EQ(w.object("/HUD/GameplayPanel/TopBar/Gems")->getComponent<ui::Text>()->text, "130");
  EXPECT_EQ(w.object("/HUD/GameplayPanel/TopBar/Diamonds")->getComponent<ui::Text>()->text, "7");
  // The stored number counts from 0 and the event from 1, so a stored 2 is reported as 3.
  EXPECT_TRUE(w.sentEvent("Level Started 3"));
  EXPECT_TRUE(w.object("/Player")->getComponent<audio::AudioSource>()->enabled());
  // Asked for before the ad service was ready: shown once it is.
  w.ads->completeInitialization();
  w.step(2);
  // Exactly one banner: the early request is kept until the service is ready and is not repeated
  // on the second frame.
  EXPECT_EQ(w.ads->count(Op::CreateBanner, AdFormat::Banner), 1u);
  EXPECT_TRUE(w.ads->bannerVisible(services::BannerSize::Standard));
}

TEST(Level, ObjectivePanelPausesAndStartsTheClownOnce) {
  Level l(1);
  l.g->showObjectives(0);
  EXPECT_TRUE(l.active("/HUD/ObjectivesPanel"));
  EXPECT_EQ(l.rt.clock().timeScale(), 0.0f);
  l.g->startGame();
  EXPECT_FALSE(l.active("/HUD/ObjectivesPanel"));
  EXPECT_EQ(l.rt.clock().timeScale(), 1.0f);
  EXPECT_TRUE(l.g->isInvoking("begin"));
  // Opened and closed again before any frame has run, so the first call to "begin" is still
  // pending at the second close. After 2.1 s nothing may be left waiting.
  l.g->showObjectives(1);
  l.g->startGame();  // a second close schedules nothing more
  l.stepSeconds(2.1);
  EXPECT_FALSE(l.g->isInvoking("begin"));
}

TEST(Level, ObjectivesArgumentDecidesWhetherTheTextIsReloaded) {
  Level l(6);
  auto* t = l.object("/HUD/ObjectivesPanel/Card/ObjectiveText")->getComponent<ui::Text>();
  // A marker text: it survives an opening with argument 3 and is replaced with 0, which loads the
  // entry at the stored number, here index 6.
  t->text = "changed";
  l.g->showObjectives(3);
  EXPECT_EQ(t->text, "changed");
  l.g->showObjectives(0);
  EXPECT_EQ(t->text, l.g->initialObjectives[6]);
}

TEST(Level, HintHidesSixSecondsOfScaledTimeLater) {
  Level l;
  l.g->showHint(0);
  EXPECT_TRUE(l.active("/HUD/HintText"));
  l.rt.clock().setTimeScale(0);
  l.stepSeconds(10);
  EXPECT_TRUE(l.active("/HUD/HintText")) << "paused: the hint waits";
  l.rt.clock().setTimeScale(1);
  // The 10 s at scale 0 count for nothing, so the hint has used 5.9 s here and 6.1 s after the
  // next step, on either side of its six seconds.
  l.stepSeconds(5.9);
  EXPECT_TRUE(l.active("/HUD/HintText"));
  l.stepSeconds(0.2);
  EXPECT_FALSE(l.active("/HUD/HintText"));
}

// A hint shown 5 s after another keeps its own six seconds.
TEST(Level, ALaterHintIsNotHiddenByTheEarliersTimer) {
  Level l;
  l.g->showHint(0);
  l.stepSeconds(5);
  l.g->showHint(1);
  // The first hint would hide at 6 s and the second at 11 s. The checks fall at 6.5 s and 11.1 s,
  // so a timer shared by both would fail the first of them.
  l.stepSeconds(1.5);
  EXPECT_TRUE(l.active("/HUD/HintText")) << "the first hint's hide was its own";
  l.stepSeconds(4.6);
  EXPECT_FALSE(l.active("/HUD/HintText"));
}

TEST(Level, PauseStopsTimeAndMusicAndAsksForAnInterstitialAfterARealSecond) {
  Level l;
  // The service must be ready and an interstitial loaded before the pause, or there would be
  // nothing to show when the second is up.
  l.ads->completeInitialization();
  l.step(2);
  ASSERT_TRUE(l.ads->fill(AdFormat::Interstitial));
  l.step();
  auto* music = l.object("/GameManager/Music")->getComponent<audio::AudioSource>();
  ASSERT_TRUE(music->isPlaying());
  auto* phone = l.object("/Level/Props/cellPhone")->getComponent<audio::AudioSource>();
  l.press("/HUD/GameplayPanel/PauseButton");
  EXPECT_TRUE(l.active("/HUD/PauseScreen"));
  EXPECT_EQ(l.rt.clock().timeScale(), 0.0f);
  EXPECT_FALSE(music->isPlaying());
  // The phone is silenced through its volume, unlike the music, which stops playing; resuming has
  // to restore both.
  EXPECT_EQ(phone->volume, 0.0f);
  EXPECT_TRUE(l.active("/HUD/LoadingAd"));
  // Cleared after the press, so the counts below cover only what the delayed request does.
  l.ads->clearCalls();
  l.stepSeconds(1.05);  // real time runs while paused
  EXPECT_FALSE(l.active("/HUD/LoadingAd"));
  EXPECT_EQ(l.ads->count(Op::Show, AdFormat::Interstitial), 1u);
  EXPECT_EQ(l.ads->count(Op::Show, AdFormat::MediumRectangle), 1u);
  l.press("/HUD/PauseScreen/Card/Resume");
  EXPECT_FALSE(l.active("/HUD/PauseScreen"));
  EXPECT_EQ(l.rt.clock().timeScale(), 1.0f);
  EXPECT_EQ(phone->volume, 1.0f);
  EXPECT_TRUE(music->isPlaying()) << "resuming brings back the music the pause held";
}

TEST(Level, PauseWithoutNetworkShowsNoAdOverlay) {
  Level l;
  l.network->set(services::Reachability::NotReachable);
  // Capturing starts before the press, since the message may be logged at once. The pause screen
  // must open even without a network.
  LogCapture logs;
  l.press("/HUD/GameplayPanel/PauseButton");
  l.step();
  EXPECT_TRUE(l.active("/HUD/PauseScreen"));
  EXPECT_FALSE(l.active("/HUD/LoadingAd"));
  EXPECT_TRUE(logs.contains("No Internet"));
}

TEST(Level, PauseAndFocusLossReleaseTheControls) {
  Level l;
  l.g->startGame();  // the objective panel covers the controls until it closes
  l.step();
  auto* stick = l.find<ui::Joystick>();
  auto* field = l.find<game::FixedTouchField>();
  // Two finger ids, so both controls are held at once; the offset pushes the stick away from its
  // centre. No finger is lifted later, so the release has to come from the loss of focus alone.
  l.fingerDown(1, stick->baseCenter() + Vec2(40, 40));
  l.fingerDown(2, l.screenCentre("/HUD/GameplayPanel/LookArea"));
  l.step();
  ASSERT_TRUE(stick->held());
  ASSERT_TRUE(field->Pressed);
  l.rt.setFocus(false);
  l.step();
  EXPECT_FALSE(stick->held());
  EXPECT_EQ(stick->Direction(), Vec2(0));
  EXPECT_FALSE(field->Pressed);
}

struct LeaveCase {
  const char* name;
  int stored;
  void (game::gameplay::*leave)();
  int storedAfter;
  bool logsWrap;
  int sceneAfter;  // build index loaded
  // The scale expected right after the call, which starts from 0: a 1 means that the method set
  // it.
  float timeScale;
};

class LeavingTheLevel : public testing::TestWithParam<LeaveCase> {};

TEST_P(LeavingTheLevel, LoadsBehindTheLoadingPanel) {
  const LeaveCase& k = GetParam();
  // A stored 10 is one past the last objective, index 9. The level is therefore loaded at 9 and
  // the 10 is stored afterwards, before the method under test reads it.
  Level l(k.stored == 10 ? 9 : k.stored);
  l.storeValue("LevelNo", k.stored);
  l.rt.clock().setTimeScale(0);
  LogCapture logs;
  (l.g->*k.leave)();
  EXPECT_TRUE(l.active("/HUD/LoadingPanel"));
  EXPECT_EQ(l.stored("LevelNo"), k.storedAfter);
  EXPECT_EQ(logs.contains("Level 10 is running"), k.logsWrap);
  EXPECT_EQ(l.rt.clock().timeScale(), k.timeScale);
  ASSERT_NE(l.g->loading, nullptr);
  // The handle is copied because the load replaces the scene that owns the gameplay component; l.g
  // must not be used once it has finished.
  auto load = l.g->loading;
  l.stepUntil([&] { return load->isDone(); }, 600);
  EXPECT_EQ(load->status(), scene::LoadStatus::Ready);
  EXPECT_EQ(l.scenes().activeBuildIndex(), k.sceneAfter);
}

// Restart and Next leave the time scale as they find it (0 here); NextLevel
// and Menubutton set 1. After the tenth objective (10 stored) NextLevel wraps
// like Next; Restart keeps 10 and replays the tenth.
INSTANTIATE_TEST_SUITE_P(
    Table, LeavingTheLevel,
    testing::Values(LeaveCase{"restart", 4, &game::gameplay::Restart, 4, false, 1, 0},
                    LeaveCase{"restart_after_last", 10, &game::gameplay::Restart, 10, false, 1, 0},
                    LeaveCase{"next", 5, &game::gameplay::Next, 5, false, 1, 0},
                    LeaveCase{"next_after_last", 10, &game::gameplay::Next, 0, true, 1, 0},
                    LeaveCase{"next_level_after_last", 10, &game::gameplay::NextLevel, 0, true, 1,
                              1},
                    LeaveCase{"menu", 10, &game::gameplay::Menubutton, 10, false, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Each Restart draws a tip at once, so no frames are needed. 200 draws make a missed tip very
// unlikely: with ten equally likely ones the chance is below one in a hundred million. The last
// tip is checked by itself because a range one too short would leave out just that one, and a list
// of one entry must work as well.
TEST(Level, TipsDrawEveryOneTheLastToo) {
  Level l;
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    l.g->Restart();
    seen.insert(l.textOf("/HUD/LoadingPanel/Tip"));
  }
  EXPECT_EQ(seen.size(), l.g->loadingHints.size());
  EXPECT_EQ(seen.count(l.g->loadingHints.back()), 1u);
  l.g->loadingHints = {"only"};
  l.g->Restart();
  EXPECT_EQ(l.textOf("/HUD/LoadingPanel/Tip"), "only");
}

TEST(Level, BalancesSaturateInsteadOfWrapping) {
  Level l;
  // Only 47 below the largest 32-bit signed value, 2147483647, so the reward for clearing would
  // take the sum past it. The balance must stop at that limit and not turn negative.
  l.storeValue("gems", 2147483600);
  l.g->level1 = 10;
  l.g->cleared();
  EXPECT_EQ(l.stored("gems"), 2147483647);
}
