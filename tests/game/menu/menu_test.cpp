#include <gtest/gtest.h>

#include "engine/services/analytics.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/menu/scene_loadewr.hpp"
#include "tests/game/support/game_world.hpp"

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
  EXPECT_EQ(std::count(w.analytics->events().begin(), w.analytics->events().end(),
                       "Item Purchased lighter"),
            1);
  EXPECT_EQ(w.analytics->initializeCalls(), 1);
  EXPECT_FALSE(w.object("/Menu/MainPanel/Continue")->activeSelf());
  EXPECT_EQ(w.object("/Menu/MainPanel/Objective")->getComponent<ui::Text>()->text, "Objective # 1");
  EXPECT_TRUE(w.object("/Menu/ItemPanel/NewLighterBtn")->getComponent<ui::Button>()->enabled());
  EXPECT_FALSE(w.object("/Menu/ItemPanel/NewCandleBtn")->getComponent<ui::Button>()->enabled());
  EXPECT_FALSE(w.object("/Menu/ItemPanel/Buy0")->activeSelf())
      << "the owned lighter's offers are hidden";
}

TEST(Menu, AllObjectivesClearedShowsComingSoon) {
  GameWorld w;
  w.storeValue("init", 1);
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
  game::SceneLoadewr::Instance->selectLight(2);  // the torch
  EXPECT_EQ(game::SceneLoadewr::lightEquipped, 3);
  EXPECT_TRUE(w.object("/Menu/ItemPanel/Check2")->activeSelf());
  EXPECT_FALSE(w.object("/Menu/ItemPanel/Check0")->activeSelf());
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
  w.stepUntil([&] { return w.scenes().activeBuildIndex() == 1; }, 600);
  ASSERT_EQ(w.scenes().activeBuildIndex(), 1);
  w.step();
  EXPECT_TRUE(w.sentEvent("Level Started 1"));
}
