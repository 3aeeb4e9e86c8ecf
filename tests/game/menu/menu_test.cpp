/*
 * Loads scene 0 in a GameWorld and checks what the menu stores, shows, reports and passes on to
 * play. Values the menu should find are seeded with storeValue before load, and one step runs
 * before anything is checked. Results are then read from stored keys, objects found by path and
 * analytics events. Purchases and rewards go straight through the static SceneLoadewr::Instance,
 * so a loaded menu must come first. The chosen light is kept in the static lightEquipped, which
 * outlives the change to scene 1.
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/services/analytics.hpp"
#include "engine/store/event_outbox.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/menu/scene_loadewr.hpp"
#include "tests/game/support/game_world.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using gametest::GameWorld;

TEST(Menu, FirstRunInitialisesTheRecordAndGivesTheLighter) {
  GameWorld w;
  ASSERT_TRUE(w.load(0));
  w.step();
  for (const char* key : {"init", "firsttime", "NewLighterBtn"}) EXPECT_EQ(w.stored(key), 1) << key;
  for (const char* key :
       {"LevelNo", "gems", "diamonds", "NewCandleBtn", "tempLighter", "tempTorch"})
    EXPECT_EQ(w.stored(key), 0) << key;
  // An exact count: a gift granted twice during start-up would fail here.
  EXPECT_EQ(std::count(w.analytics->events().begin(), w.analytics->events().end(),
                       "Item Purchased lighter"),
            1);
  EXPECT_GE(w.analytics->initializeCalls(), 1);
  EXPECT_FALSE(w.object("/Menu/MainPanel/Continue")->activeSelf());
  EXPECT_EQ(w.object("/Menu/MainPanel/Objective")->getComponent<ui::Text>()->text, "Objective # 1");
  // Ownership shows in the Button component's enabled state: on for the lighter just given, off
  // for the candle.
  EXPECT_TRUE(
      w.object("/Menu/ItemPanel/GemsPanel/NewLighterBtn")->getComponent<ui::Button>()->enabled());
  EXPECT_FALSE(
      w.object("/Menu/ItemPanel/GemsPanel/NewCandleBtn")->getComponent<ui::Button>()->enabled());
  EXPECT_FALSE(w.object("/Menu/ItemPanel/GemsPanel/Buy0")->activeSelf())
      << "the owned lighter's offers are hidden";
}

TEST(Menu, AllObjectivesClearedShowsComingSoon) {
  GameWorld w;
  w.storeValue("init", 1);
  // LevelNo counts from 0, as the first run shows "Objective # 1" for 0, so 10 means ten
  // objectives are done.
  w.storeValue("LevelNo", 10);
  ASSERT_TRUE(w.load(0));
  w.step();
  EXPECT_EQ(w.object("/Menu/MainPanel/Objective")->getComponent<ui::Text>()->text,
            "Objectives completed");
  EXPECT_TRUE(w.object("/Menu/MainPanel/ComingSoon")->activeSelf());
}

TEST(Menu, ChosenLightReachesThePlayersHands) {
  GameWorld w;
  w.useSlice();
  ASSERT_TRUE(w.load(0));
  w.step();
  // selectLight takes the panel's row, while lightEquipped keeps 0 for no light, so row 2 becomes
  // 2 + 1 = 3.
  game::SceneLoadewr::Instance->selectLight(2);  // the torch
  EXPECT_EQ(game::SceneLoadewr::lightEquipped, 3);
  EXPECT_TRUE(w.object("/Menu/ItemPanel/GemsPanel/Check2")->activeSelf());
  EXPECT_FALSE(w.object("/Menu/ItemPanel/GemsPanel/Check0")->activeSelf());
  ASSERT_TRUE(w.load(1));
  w.step();
  EXPECT_TRUE(w.object("/Player/Camera/Hands/Torch")->activeSelf());
  EXPECT_FALSE(w.object("/Player/Camera/Hands/NoLight")->activeSelf());
}

TEST(Menu, BuyingNeedsEnoughGemsAndAPriceEqualToTheBalanceIsEnough) {
  GameWorld w;
  w.storeValue("init", 1);
  w.storeValue("gems", 119);
  ASSERT_TRUE(w.load(0));
  w.step();
  auto* menu = game::SceneLoadewr::Instance.get();
  menu->buyItemsGems(1);  // the candle costs 120
  EXPECT_EQ(w.stored("gems"), 119);
  EXPECT_TRUE(w.object("/Menu/NotEnough")->activeSelf());
  w.stepSeconds(5.1);
  EXPECT_FALSE(w.object("/Menu/NotEnough")->activeSelf());
  // The balance changes in the store without a reload, so the purchase succeeds only if
  // buyItemsGems works from the stored value: 120 - 120 leaves 0.
  w.storeValue("gems", 120);
  menu->buyItemsGems(1);
  EXPECT_EQ(w.stored("gems"), 0);
  EXPECT_EQ(w.stored("NewCandleBtn"), 1);
  EXPECT_EQ(w.stored("candle"), 0) << "the other controller's keys are not touched";
  EXPECT_TRUE(w.sentEvent("Item Purchased candle"));
}

TEST(Menu, PlayFromTheStartGoesToTheLightsThenStartsObjectiveOne) {
  GameWorld w;
  w.useSlice();
  ASSERT_TRUE(w.load(0));
  w.step();
  w.press("/Menu/MainPanel/PlayButton");
  EXPECT_TRUE(w.object("/Menu/ItemPanel")->activeSelf());
  w.press("/Menu/ItemPanel/Start");
  // The limit of 600 ends the wait if scene 1 never comes; the assert after it then reports that.
  w.stepUntil([&] { return w.scenes().activeBuildIndex() == 1; }, 600);
  ASSERT_EQ(w.scenes().activeBuildIndex(), 1);
  w.step();
  EXPECT_TRUE(w.sentEvent("Level Started 1"));
}

TEST(Menu, EachNotEnoughShowingKeepsItsOwnFiveSeconds) {
  GameWorld w;
  w.storeValue("init", 1);
  ASSERT_TRUE(w.load(0));
  w.step();
  auto* loader = game::SceneLoadewr::Instance.get();
  loader->buyItemsGems(3);
  w.stepSeconds(3);
  loader->buyItemsGems(3);  // a second refusal 3 s into the first showing
  // Now 5.5 s after the first refusal and 2.5 s after the second: the first showing ended at 5 s,
  // the second runs until 8 s. The next wait reaches 8.5 s.
  w.stepSeconds(2.5);
  EXPECT_TRUE(w.object("/Menu/NotEnough")->activeSelf())
      << "the first showing's end does not hide the second's panel";
  w.stepSeconds(3);
  EXPECT_FALSE(w.object("/Menu/NotEnough")->activeSelf());
}

TEST(Menu, ALightLentThroughSceneLoadewrCanBeChosen) {
  GameWorld w;
  w.storeValue("init", 1);
  w.useSlice();
  ASSERT_TRUE(w.load(0));
  w.step();
  auto* loader = game::SceneLoadewr::Instance.get();
  loader->rewardAd(5);  // the lantern, for this visit
  loader->reward();
  EXPECT_EQ(w.stored("tempLantern"), 1);
  auto* lantern = w.object("/Menu/ItemPanel/GemsPanel/NewLatrenBtn")->getComponent<ui::Button>();
  EXPECT_TRUE(lantern->enabled());
  // The item panel has not been opened yet, so the button must be interactable only if its parents
  // are active.
  EXPECT_TRUE(lantern->isInteractable() || !lantern->object().activeInHierarchy());
  // Pressed: it is the light in hand for the play.
  w.object("/Menu/ItemPanel")->setActive(true);
  w.stepSeconds(0.5);  // the panel has slid in
  w.press("/Menu/ItemPanel/GemsPanel/NewLatrenBtn");
  EXPECT_EQ(game::SceneLoadewr::lightEquipped, 4);
  // Choosing a lent light must not turn the loan into ownership.
  EXPECT_EQ(w.stored("NewLatrenBtn"), 0);
  EXPECT_TRUE(w.sentEvent("Reward Ad Lantern"));
}

TEST(Menu, TheFirstRunGiftReachesTheRealOutbox) {
  testsupport::TempDir dir;
  GameWorld w;
  auto outbox = std::make_shared<services::OutboxAnalytics>(dir.path(), 1000, "test");
  // Provided before the load, so that events sent while the menu starts go to this outbox.
  w.rt.services().provide<services::Analytics>(outbox);
  LogCapture logs;
  ASSERT_TRUE(w.load(0));
  w.step();
  outbox->flush();
  EXPECT_FALSE(logs.containsSubstring("sent before initialize()"));
  std::string error;
  auto reader = store::EventOutbox::openForReading(dir.path(), error);
  ASSERT_NE(reader, nullptr) << error;
  int gifts = 0;
  // The comparison adds 1 for a matching event and 0 otherwise, so gifts counts the matches.
  reader->forEach(
      "", [&](const store::OutboxEvent& e) { gifts += e.name == "Item Purchased lighter"; });
  EXPECT_EQ(gifts, 1);
}
