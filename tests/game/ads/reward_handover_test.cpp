#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/services/scripted_ad_service.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/level/gameplay.hpp"
#include "game/menu/scene_loadewr.hpp"
#include "tests/game/support/game_world.hpp"

using namespace engine;
using gametest::GameWorld;
using services::AdFormat;

namespace {

enum class Where { Menu, GameWithController, GameWithoutController };

// Loads the place, starts the ad controller and gets a rewarded ad ready.
void prepare(GameWorld& w, Where where) {
  w.useSlice();
  if (where == Where::Menu) {
    ASSERT_TRUE(w.load(0));  // the menu holds the ad controller
  } else {
    w.rt.world()
        .persistentScene()
        .createObject("AdController")
        .addComponent<game::GoogleAdMobControllerM>();
    ASSERT_TRUE(w.load(1));
    if (where == Where::GameWithoutController) {
      w.rt.world().destroy(w.find<game::gameplay>()->object());
    }
  }
  w.step(2);
  w.ads->completeInitialization();
  w.step(2);
}

}  // namespace

struct HandoverCase {
  const char* name;
  Where where;
  bool adReady;
  bool granted;       // "rewards Granted" logged
  bool levelReward;   // "Receving Reward" logged
  int32_t gemsAfter;  // from 100 stored
};

class RewardHandover : public testing::TestWithParam<HandoverCase> {};

TEST_P(RewardHandover, ReachesTheScreenThatAskedOrNobody) {
  const HandoverCase& k = GetParam();
  GameWorld w;
  w.storeValue("init", 1);  // a record of an earlier run, so the menu keeps the balance
  w.storeValue("gems", 100);
  w.storeValue("LevelNo", 4);
  prepare(w, k.where);
  if (k.adReady) {
    ASSERT_TRUE(w.ads->fill(AdFormat::Rewarded));
  }
  w.step();
  // The menu asks for gems (type 0); the level for the doubled clear reward (type 1).
  if (k.where == Where::Menu) {
    game::SceneLoadewr::Instance->rewardAd(0);
  } else if (auto* g = w.find<game::gameplay>()) {
    g->cleared();  // the doubling is offered on the cleared screen: +50 at the clear
    g->rewardAd(1);
  } else {
    game::GoogleAdMobControllerM::Instance->ShowRewardedAd();
  }
  LogCapture logs;
  w.step();
  w.ads->grantReward();
  w.ads->close(AdFormat::Rewarded);
  w.step(3);
  EXPECT_EQ(logs.contains("rewards Granted"), k.granted);
  EXPECT_EQ(logs.contains("Receving Reward"), k.levelReward);
  // Doubling pays RewardLevel x displayed number (10 x 5) once more (the
  // level's rows count the clear's 50 too).
  EXPECT_EQ(w.stored("gems"), k.gemsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RewardHandover,
    testing::Values(
        HandoverCase{"menu_pays_its_own_reward", Where::Menu, true, true, false, 150},
        HandoverCase{"level_pays_its_own_reward", Where::GameWithController, true, true, true, 200},
        HandoverCase{"game_scene_without_level", Where::GameWithoutController, true, true, false,
                     100},
        HandoverCase{"no_ad_ready_menu", Where::Menu, false, false, false, 100},
        HandoverCase{"no_ad_ready_level", Where::GameWithController, false, false, false, 150}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RewardHandover, ARequestWithNoAdNeverPaysLater) {
  GameWorld w;
  w.storeValue("gems", 100);
  prepare(w, Where::GameWithController);
  w.find<game::gameplay>()->rewardAd(1);  // nothing ready: a load starts
  w.step(5);
  ASSERT_TRUE(w.ads->fill(AdFormat::Rewarded));  // the load answers afterwards
  w.step(5);
  EXPECT_FALSE(w.ads->onScreen(AdFormat::Rewarded))
      << "an ad loaded later is not shown for the old request";
  EXPECT_FALSE(w.ads->grantReward());
  EXPECT_EQ(w.stored("gems"), 100);
}

TEST(AdController, ASecondControllerRemovesItselfAndKeepsTheFirst) {
  GameWorld w;
  w.useSlice();
  ASSERT_TRUE(w.load(0));
  auto first = game::GoogleAdMobControllerM::Instance;
  ASSERT_TRUE(first);
  EXPECT_EQ(&first->scene(), &w.rt.world().persistentScene());
  ASSERT_TRUE(w.load(0));  // a later visit of the menu brings another
  w.step();
  EXPECT_EQ(game::GoogleAdMobControllerM::Instance, first);
  EXPECT_EQ(w.rt.world().findAll<game::GoogleAdMobControllerM>().size(), 1u);
}
