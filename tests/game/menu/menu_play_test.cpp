// From the menu into the level with a light in hand: the light last carried
// (else the lighter) is chosen when the shop opens, and the whole way is
// also driven by real taps on the screen.
#include <gtest/gtest.h>

#include "engine/services/scripted_ad_service.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/menu/menu.hpp"
#include "game/menu/scene_loadewr.hpp"
#include "tests/game/support/game_world.hpp"

using namespace engine;
using gametest::GameWorld;

namespace {

const std::string kCards = "/Menu/ItemPanel/GemsPanel/";
const char* kHands[] = {"NoLight", "Lighter", "Candle", "Torch", "Lantern"};

// The hands model the player carries (-1: none or several).
int handsInPlay(GameWorld& w) {
  int shown = -1;
  for (int i = 0; i < 5; ++i)
    if (w.object(std::string("/Player/Camera/Hands/") + kHands[i])->activeSelf())
      shown = shown < 0 ? i : -2;
  return shown;
}

int chosenCheckmark(GameWorld& w) {
  int chosen = -1;
  for (int i = 0; i < 4; ++i)
    if (w.object(kCards + "Check" + std::to_string(i))->activeSelf()) chosen = chosen < 0 ? i : -2;
  return chosen;
}

// START, the wait and the load, then the level's first frame.
void startAndArrive(GameWorld& w) {
  w.find<game::Menu>()->StartGame();
  w.stepUntil([&] { return w.scenes().activeBuildIndex() == 1; }, 900);
  ASSERT_EQ(w.scenes().activeBuildIndex(), 1);
  w.step();
}

// A finger lands on the middle of a UI object and lifts there.
void tap(GameWorld& w, const std::string& path, int finger = 1) {
  Vec2 at = w.screenCentre(path);
  w.fingerDown(finger, at);
  w.step();
  w.fingerUp(finger, at);
  w.step();
}

}  // namespace

TEST(LightInHand, AFreshPlayersFirstStartCarriesTheLighter) {
  GameWorld w;
  w.useSlice();
  game::SceneLoadewr::lightEquipped = 3;  // left over from an earlier play of this run
  ASSERT_TRUE(w.load(0));
  w.step();
  EXPECT_EQ(chosenCheckmark(w), 0) << "the shop shows the lighter chosen";
  EXPECT_EQ(game::SceneLoadewr::lightEquipped, 1);
  EXPECT_EQ(game::Menu::lightEquipped, 1);
  startAndArrive(w);
  EXPECT_EQ(handsInPlay(w), 1);
}

TEST(LightInHand, TheLightLastCarriedIsChosenOnTheNextVisit) {
  GameWorld w;
  w.useSlice();
  w.returningPlayer();
  w.storeValue("NewTorchBtn", 1);
  ASSERT_TRUE(w.load(0));
  w.step();
  game::SceneLoadewr::Instance->selectLight(2);
  startAndArrive(w);
  EXPECT_EQ(handsInPlay(w), 3);
  ASSERT_TRUE(w.load(0));  // back to the menu
  w.step();
  EXPECT_EQ(chosenCheckmark(w), 2);
  EXPECT_EQ(game::SceneLoadewr::lightEquipped, 3);
  startAndArrive(w);
  EXPECT_EQ(handsInPlay(w), 3);
}

TEST(LightInHand, ALentLightLastCarriedGivesWayToTheLighterNextVisit) {
  GameWorld w;
  w.useSlice();
  w.returningPlayer();
  ASSERT_TRUE(w.load(0));
  w.step();
  auto* menu = w.find<game::Menu>();
  menu->rewardAd(5);  // the lantern, lent for this visit
  menu->reward();
  game::SceneLoadewr::Instance->selectLight(3);
  startAndArrive(w);
  EXPECT_EQ(handsInPlay(w), 4);
  ASSERT_TRUE(w.load(0));
  w.step();
  EXPECT_EQ(chosenCheckmark(w), 0);
  EXPECT_EQ(game::SceneLoadewr::lightEquipped, 1);
}

// Through the screen as a player would: PLAY, the shop, buy the candle,
// choose it, START, and the level begins with the candle in hand.
TEST(MenuByTouch, PlayShopBuySelectStartReachesTheLevelWithTheCandle) {
  GameWorld w;
  w.useSlice();
  w.returningPlayer();
  w.storeValue("gems", 150);
  ASSERT_TRUE(w.load(0));
  w.step(2);
  tap(w, "/Menu/MainPanel/PlayButton");
  ASSERT_TRUE(w.object("/Menu/ItemPanel")->activeSelf());
  w.stepSeconds(0.5);  // the shop slides in
  tap(w, kCards + "Buy1");
  EXPECT_EQ(w.stored("candle"), 1);
  EXPECT_EQ(w.stored("gems"), 30);
  tap(w, kCards + "NewCandleBtn");
  EXPECT_EQ(chosenCheckmark(w), 1);
  EXPECT_EQ(game::SceneLoadewr::lightEquipped, 2);
  tap(w, "/Menu/ItemPanel/Start");
  EXPECT_TRUE(w.object("/Menu/Loading")->activeSelf());
  w.stepUntil([&] { return w.scenes().activeBuildIndex() == 1; }, 900);
  ASSERT_EQ(w.scenes().activeBuildIndex(), 1);
  w.step();
  EXPECT_EQ(handsInPlay(w), 2);
  EXPECT_TRUE(w.sentEvent("Level Started 1"));
}

// A light lent for an ad, all by taps: Try on the torch's card, the ad watched
// to its reward, the torch's card tapped, START: the torch is in hand.
TEST(MenuByTouch, ALightLentForAnAdIsChosenByATapAndCarriedIntoTheLevel) {
  GameWorld w;
  w.useSlice();
  w.returningPlayer();
  ASSERT_TRUE(w.load(0));
  w.step(2);
  w.ads->completeInitialization();
  w.step(2);
  ASSERT_TRUE(w.ads->fill(services::AdFormat::Rewarded));
  w.step();
  tap(w, "/Menu/MainPanel/PlayButton");
  w.stepSeconds(0.5);
  tap(w, kCards + "Lend2");
  w.step();
  ASSERT_TRUE(w.ads->grantReward());
  w.ads->close(services::AdFormat::Rewarded);
  w.step(2);
  ASSERT_EQ(w.stored("tempTorch"), 1);
  w.stepSeconds(0.5);  // whatever the reward showed has settled
  tap(w, kCards + "NewTorchBtn");
  EXPECT_EQ(chosenCheckmark(w), 2);
  EXPECT_EQ(game::SceneLoadewr::lightEquipped, 3);
  tap(w, "/Menu/ItemPanel/Start");
  w.stepUntil([&] { return w.scenes().activeBuildIndex() == 1; }, 900);
  ASSERT_EQ(w.scenes().activeBuildIndex(), 1);
  w.step();
  EXPECT_EQ(handsInPlay(w), 3);
  EXPECT_EQ(w.stored("torch"), 0) << "a lend is not a purchase";
}
