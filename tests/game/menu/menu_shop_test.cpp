// Menu: the light shop, its tabs, the credits, the rewards of rewarded ads
// and the two ownership families.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/reachability.hpp"
#include "engine/services/scripted_ad_service.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/menu/menu.hpp"
#include "game/menu/scene_loadewr.hpp"
#include "tests/game/support/game_world.hpp"

using namespace engine;
using gametest::GameWorld;
using services::AdFormat;

namespace {

// Prefix for the objects on the shop's cards. Those that belong to one light end in its number, as
// in Buy1 or Check2.
const std::string kCards = "/Menu/ItemPanel/GemsPanel/";
// The position is the light number used throughout: 0 lighter, 1 candle, 2 torch, 3 lantern. The
// spelling must match the scene's objects, and NewLatrenBtn is also the key under which ownership
// is stored, so correcting it here alone would break the lookups.
const char* kSelect[] = {"NewLighterBtn", "NewCandleBtn", "NewTorchBtn", "NewLatrenBtn"};

game::Menu& menuOf(GameWorld& w) { return *w.find<game::Menu>(); }

// Reads the text that takes the new balance at once, not its child Shown, which counts up over
// time, so callers need not step frames before they compare.
std::string gemsShown(GameWorld& w) {
  return w.object("/Menu/Balances/Gems/Value")->getComponent<ui::Text>()->text;
}

// The number indexes kSelect unchecked, so it must be 0 to 3; a case that carries -1 for no light
// must be kept away from here.
ui::Button* selectButton(GameWorld& w, int light) {
  return w.object(kCards + kSelect[light])->getComponent<ui::Button>();
}

// Usable: both switches on, the owned look, the three offers hidden.
bool usable(GameWorld& w, int light) {
  // Enabled and interactable are separate switches and either one alone can keep the button dead,
  // so both are required. For the torch the offers looked up are Buy2, Lend2 and GemTag2, and one
  // still showing makes the light count as not usable.
  ui::Button* b = selectButton(w, light);
  bool offersHidden = true;
  for (const char* offer : {"Buy", "Lend", "GemTag"})
    offersHidden &= !w.object(kCards + offer + std::to_string(light))->activeSelf();
  return b->enabled() && b->interactable && offersHidden;
}

// Writes gems on each call, 0 by default, so a test must pass its balance here: one stored
// beforehand is overwritten. Other keys, such as diamonds or ownership, are stored before the call
// so that the menu opens with them.
void visit(GameWorld& w, int gems = 0) {
  w.returningPlayer();
  w.storeValue("gems", gems);
  ASSERT_TRUE(w.visitMenu());
}

// Counts whole-string matches, which lets a test catch an event sent twice and not only one that
// is absent.
int countOf(GameWorld& w, const std::string& event) {
  const auto& e = w.analytics->events();
  return static_cast<int>(std::count(e.begin(), e.end(), event));
}

}  // namespace

struct BuyCase {
  int32_t gems;
  bool bought;
};

class MenuBuy : public testing::TestWithParam<BuyCase> {};

// Checks one purchase everywhere it should leave a trace: the ownership key, the balance, the text
// on screen, the card, the refusal panel and the analytics event. A refusal must leave the balance
// and the card as they were.
TEST_P(MenuBuy, TheCandleAtOneHundredAndTwentyNeedsThatManyGems) {
  const BuyCase& k = GetParam();
  GameWorld w;
  visit(w, k.gems);
  LogCapture logs;
  menuOf(w).buyItemsGems(1);
  EXPECT_EQ(w.stored("candle"), k.bought ? 1 : 0);
  // Menu records a purchase under candle, while NewCandleBtn belongs to SceneLoadewr.
  EXPECT_EQ(w.stored("NewCandleBtn"), 0) << "the other family's key stays as it was";
  EXPECT_EQ(w.stored("gems"), k.bought ? 0 : k.gems);
  EXPECT_EQ(gemsShown(w), k.bought ? "0" : std::to_string(k.gems));
  EXPECT_EQ(usable(w, 1), k.bought);
  EXPECT_EQ(w.object("/Menu/NotEnough")->activeSelf(), !k.bought);
  EXPECT_EQ(w.sentEvent("Item Purchased candle"), k.bought);
  // The refusal panel stays until the player closes it.
  w.stepSeconds(6);
  EXPECT_EQ(w.object("/Menu/NotEnough")->activeSelf(), !k.bought);
}

// The two balances sit on either side of the price: 120 - 120 leaves 0 and the candle is sold,
// while 119 is one short and stays 119.
INSTANTIATE_TEST_SUITE_P(Balance, MenuBuy,
                         testing::Values(BuyCase{120, true}, BuyCase{119, false}));

// Ownership is stored under two sets of keys, one for each controller, and a light counts as owned
// when either has it. Each controller is asked here to sell the light that only the other one's
// key records.
TEST(MenuOwnership, ALightBoughtThroughEitherControllerIsOwnedInBothAndNotSoldTwice) {
  GameWorld w;
  w.storeValue("candle", 1);       // bought through Menu in an earlier visit
  w.storeValue("NewTorchBtn", 1);  // bought through SceneLoadewr
  // With 1000 gems, a purchase that does not go through cannot be put down to a lack of money.
  visit(w, 1000);
  EXPECT_TRUE(usable(w, 1));
  EXPECT_TRUE(usable(w, 2));
  EXPECT_FALSE(usable(w, 3));
  menuOf(w).buyItemsGems(2);
  game::SceneLoadewr::Instance->buyItemsGems(1);
  EXPECT_EQ(w.stored("gems"), 1000) << "nothing is charged for a light already owned";
  // Still 0: ownership found in one family is honoured but not copied into the other.
  EXPECT_EQ(w.stored("torch"), 0);
  EXPECT_EQ(w.stored("NewCandleBtn"), 0);
  EXPECT_FALSE(w.sentEvent("Item Purchased torch"));
  // A light neither family owns is still sold, once.
  game::SceneLoadewr::Instance->buyItemsGems(3);
  // SceneLoadewr has just sold the lantern for 600, so 1000 - 600 = 400 remains and NewLatrenBtn
  // is set. The Menu must see that key, charge nothing more, leave lantern at 0 and send no second
  // event.
  menuOf(w).buyItemsGems(3);
  EXPECT_EQ(w.stored("gems"), 400);
  EXPECT_EQ(w.stored("NewLatrenBtn"), 1);
  EXPECT_EQ(w.stored("lantern"), 0);
  EXPECT_EQ(countOf(w, "Item Purchased lantern"), 1);
}

TEST(MenuShop, SelectingTheTorchEquipsItAndLeavesOnlyItsCheckmark) {
  GameWorld w;
  visit(w);
  menuOf(w).selectLight(2);
  // The equipped value is the light number plus one, so the torch, light 2, is stored as 3.
  EXPECT_EQ(game::Menu::lightEquipped, 3);
  for (int j = 0; j < 4; ++j)
    EXPECT_EQ(w.object(kCards + "Check" + std::to_string(j))->activeSelf(), j == 2) << j;
}

struct TabCase {
  int tab;
  // The order is that of the tab numbers: 0 diamonds, 1 gems, 2 ads.
  bool panels[3];  // diamonds, gems, ads shown
};

class MenuTabs : public testing::TestWithParam<TabCase> {};

// Each button must be pressable exactly when its panel is hidden, so one row of flags gives the
// expected state of both.
TEST_P(MenuTabs, TheOpenTabsButtonIsTheOneThatCannotBePressed) {
  const TabCase& k = GetParam();
  GameWorld w;
  visit(w);
  game::Menu& m = menuOf(w);
  // Starts from a known tab, so that for the numbers 5 and -1 an unchanged state means the gems
  // tab is still open.
  m.shopButtons(1);  // from the gems tab
  m.shopButtons(k.tab);
  // Both arrays must keep the tab order, since one index t ties a button to its panel and to the
  // expected flag.
  ui::Button* buttons[] = {m.diamondButton.get(), m.gemsButton.get(), m.adsButton.get()};
  SceneObject* panels[] = {m.diamondsPanel.get(), m.gemsPanel.get(), m.adsPanel.get()};
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(panels[t]->activeSelf(), k.panels[t]) << t;
    EXPECT_EQ(buttons[t]->interactable, !k.panels[t]) << t;
  }
}

INSTANTIATE_TEST_SUITE_P(Tab, MenuTabs,
                         testing::Values(TabCase{0, {true, false, false}},
                                         TabCase{1, {false, true, false}},
                                         TabCase{2, {false, false, true}},
                                         TabCase{5, {false, true, false}},  // changes nothing
                                         TabCase{-1, {false, true, false}}));

// Valid amounts add to the stored balance, 10 + 25 = 35 gems and 0 + 7 = 7 diamonds. Negative ones
// are refused whole, with one log line for each call and no part taken from the balance.
TEST(MenuShop, CreditsAddAndRefuseACharge) {
  GameWorld w;
  visit(w, 10);
  game::Menu& m = menuOf(w);
  m.addGems(25);
  m.addDiamonds(7);
  EXPECT_EQ(w.stored("gems"), 35);
  EXPECT_EQ(w.stored("diamonds"), 7);
  EXPECT_EQ(gemsShown(w), "35");
  LogCapture logs;
  m.addGems(-100);
  m.addDiamonds(-1);
  EXPECT_EQ(w.stored("gems"), 35);
  EXPECT_EQ(w.stored("diamonds"), 7);
  EXPECT_EQ(logs.lines().size(), 2u);
}

TEST(MenuShop, ANegativePriceIsRefusedAndSaidOnce) {
  GameWorld w;
  visit(w, 50);
  game::Menu& m = menuOf(w);
  LogCapture logs;
  // Taken at face value this price would pay the player: 50 - (-500) = 550 gems. The balance must
  // stay at 50 and the torch unsold.
  m.cost[2] = -500;
  m.buyItemsGems(2);
  EXPECT_EQ(w.stored("gems"), 50);
  EXPECT_EQ(w.stored("torch"), 0);
  EXPECT_TRUE(logs.containsSubstring("buyItemsGems(2) has no light with a price"));
  m.buyItemsGems(7);  // no such light
  EXPECT_EQ(w.stored("gems"), 50);
}

// ---------------------------------------------------------------------------
// Rewards

struct RewardCase {
  // Types 0 and 1 pay currency; types 2 to 5 lend a light whose number is the type less two, so 4
  // lends the torch, light 2.
  int type;
  int32_t gems, diamonds;  // from 30 and 5
  const char* lendKey;     // nullptr: none
  int light;               // -1: none
  const char* event;       // nullptr: none
};

class MenuReward : public testing::TestWithParam<RewardCase> {};

// Follows a rewarded ad through its whole course: the service starts, an ad is filled, the Menu
// asks for a type, the reward is granted, the ad closes, and only then is the payout checked. Each
// step is given frames to take effect before the next relies on it.
TEST_P(MenuReward, PaysTheTypeItWasAskedFor) {
  const RewardCase& k = GetParam();
  GameWorld w;
  w.storeValue("diamonds", 5);
  visit(w, 30);
  game::Menu& m = menuOf(w);
  // The order matters: an ad can be filled only after initialization completes, and without a
  // filled ad there would be nothing to grant.
  w.step(2);
  w.ads->completeInitialization();
  w.step(2);
  ASSERT_TRUE(w.ads->fill(AdFormat::Rewarded));
  w.step();
  // SceneLoadewr asked for diamonds last time; this request is the Menu's.
  game::SceneLoadewr::Instance->rewardAd(1);
  // Comes after SceneLoadewr's request, so the reward must follow the latest caller; paying the
  // earlier one would give diamonds for each type here.
  m.rewardAd(k.type);
  EXPECT_EQ(m.rewardType(), k.type);
  w.step();
  LogCapture logs;
  ASSERT_TRUE(w.ads->grantReward());
  w.ads->close(AdFormat::Rewarded);
  w.step(2);
  EXPECT_TRUE(logs.contains("Rewarded ad paid: reward type " + std::to_string(k.type)))
      << "the type paid is logged";
  // A currency reward is 50: type 0 makes 30 + 50 = 80 gems and type 1 makes 5 + 50 = 55 diamonds.
  // For the other types both balances stay at 30 and 5.
  EXPECT_EQ(w.stored("gems"), k.gems);
  EXPECT_EQ(w.stored("diamonds"), k.diamonds);
  EXPECT_EQ(gemsShown(w), std::to_string(k.gems));
  // All four keys are read for each type, so a lend of the wrong light fails as well as one that
  // is absent. The null test has to come first, as a std::string must not be compared with a null
  // pointer.
  for (const char* key : {"tempLighter", "tempCandle", "tempTorch", "tempLantern"})
    EXPECT_EQ(w.stored(key), k.lendKey && std::string(key) == k.lendKey ? 1 : 0) << key;
  // Skips the rows without a light, whose -1 would index out of range, and also the lighter, whose
  // lend is checked through its key and event alone.
  if (k.light >= 1) {
    EXPECT_TRUE(usable(w, k.light)) << "the lent light can be chosen";
    const char* owned[] = {"lighter", "candle", "torch", "lantern"};
    EXPECT_EQ(w.stored(owned[k.light]), 0) << "a lend is not a purchase";
  }
  for (const char* e : {"Reward Ad Gems", "Reward Ad Diamonds", "Reward Ad Lighter",
                        "Reward Ad Candle", "Reward Ad Torch", "Reward Ad Lantern"})
    EXPECT_EQ(countOf(w, e), k.event && std::string(e) == k.event ? 1 : 0) << e;
}

// Type 9 is the unknown one: it pays nothing, lends nothing and sends no event, though its number
// is still expected in the log.
INSTANTIATE_TEST_SUITE_P(
    Type, MenuReward,
    testing::Values(RewardCase{0, 80, 5, nullptr, -1, "Reward Ad Gems"},
                    RewardCase{1, 30, 55, nullptr, -1, "Reward Ad Diamonds"},
                    RewardCase{2, 30, 5, "tempLighter", 0, "Reward Ad Lighter"},
                    RewardCase{3, 30, 5, "tempCandle", 1, "Reward Ad Candle"},
                    RewardCase{4, 30, 5, "tempTorch", 2, "Reward Ad Torch"},
                    RewardCase{5, 30, 5, "tempLantern", 3, "Reward Ad Lantern"},
                    RewardCase{9, 30, 5, nullptr, -1, nullptr}),
    [](const testing::TestParamInfo<RewardCase>& i) {
      return "type" + std::to_string(i.param.type);
    });

// A lend is kept under a temp key that the next opening of the menu sets back to 0, so the torch's
// card must then be as locked as before.
TEST(MenuReward, ALendEndsWithTheVisit) {
  GameWorld w;
  visit(w);
  // Before any rewardAd the type is 0. A later rewardAd sets the type even when no ad can be
  // shown, which is what lets the second reward call lend the torch.
  menuOf(w).reward();  // type 0 by default: 50 gems
  EXPECT_EQ(w.stored("gems"), 50);
  game::Menu& m = menuOf(w);
  m.rewardAd(4);  // no ad is ready: nothing is paid by this request...
  m.reward();     // ...but a torch lent as if it had been
  ASSERT_TRUE(usable(w, 2));
  ASSERT_EQ(w.stored("tempTorch"), 1);
  // Loading the menu again is what ends the visit. From here on objects are looked up afresh
  // through w, since m belongs to the scene from before.
  ASSERT_TRUE(w.load(0));
  w.step();
  EXPECT_EQ(w.stored("tempTorch"), 0);
  EXPECT_FALSE(usable(w, 2));
  EXPECT_FALSE(selectButton(w, 2)->enabled());
}

TEST(MenuReward, OfflineTheRequestIsRefusedAndThePlayerTold) {
  GameWorld w;
  visit(w);
  w.network->set(services::Reachability::NotReachable);
  menuOf(w).rewardAd(0);
  EXPECT_TRUE(w.object("/Menu/ErrorPanel")->activeSelf());
  EXPECT_EQ(w.object("/Menu/ErrorPanel/Card/Message")->getComponent<ui::Text>()->text,
            "No Internet Access");
  // The refusal must come before the ad service is asked, not from a failed attempt to show.
  EXPECT_EQ(w.ads->count(services::ScriptedAdService::Op::Show, AdFormat::Rewarded), 0u);
}

// ShowAd is quieter than rewardAd: offline it only writes to the log, while rewardAd opens the
// error panel.
TEST(MenuReward, ShowAdOfflineLogsAndShowsNoPanelAndSevenDoesNothing) {
  GameWorld w;
  visit(w);
  game::Menu& m = menuOf(w);
  w.network->set(services::Reachability::NotReachable);
  LogCapture logs;
  m.ShowAd(1);
  EXPECT_TRUE(logs.contains("No Internet"));
  EXPECT_FALSE(w.object("/Menu/ErrorPanel")->activeSelf());
  // Back online before the next call, so that nothing happening is due to the number 7 and not to
  // the network.
  w.network->set(services::Reachability::LocalArea);
  m.ShowAd(7);
  // Gives an ad shown after a delay the time to appear before the counts are read.
  w.stepSeconds(2);
  EXPECT_EQ(w.ads->count(services::ScriptedAdService::Op::Show, AdFormat::Interstitial), 0u);
  EXPECT_EQ(w.ads->count(services::ScriptedAdService::Op::Show, AdFormat::Rewarded), 0u);
  EXPECT_FALSE(w.object("/Menu/LoadingAd")->activeSelf());
}

TEST(MenuReward, NoAdAvailableIsSaidOnTheErrorPanel) {
  GameWorld w;
  visit(w);
  menuOf(w).NoAdAvail();
  EXPECT_TRUE(w.object("/Menu/ErrorPanel")->activeSelf());
  EXPECT_EQ(w.object("/Menu/ErrorPanel/Card/Message")->getComponent<ui::Text>()->text,
            "Sorry Ad is not available at this moment");
}

TEST(MenuReward, NoVideoReadyIsSaidOnTheMenusOwnPanel) {
  GameWorld w;
  visit(w);
  w.step(2);
  w.ads->completeInitialization();
  w.step(2);
  // The rewarded ad fails to load, so the request online ends in the same message as NoAdAvail.
  ASSERT_TRUE(w.ads->fail(AdFormat::Rewarded));  // nothing to show
  w.step();
  menuOf(w).rewardAd(0);
  EXPECT_EQ(w.object("/Menu/ErrorPanel/Card/Message")->getComponent<ui::Text>()->text,
            "Sorry Ad is not available at this moment");
  EXPECT_TRUE(w.object("/Menu/ErrorPanel")->activeSelf());
  auto* ads = game::GoogleAdMobControllerM::Instance.get();
  ASSERT_NE(ads, nullptr);
  // Holds both when the controller has no such panel and when it has one that is hidden.
  EXPECT_FALSE(ads->noVideoPanel && ads->noVideoPanel->activeSelf()) << "not said twice";
}

TEST(MenuReward, ShowIntAdTakesTheOverlayAwayAfterASecond) {
  GameWorld w;
  visit(w);
  game::Menu& m = menuOf(w);
  // Switched on by hand, so that showIntAd has an overlay to take away.
  w.object("/Menu/LoadingAd")->setActive(true);
  m.showIntAd();
  // The two waits bracket the one-second delay: at 0.9 s the overlay is still up, at 1.1 s it is
  // gone.
  w.stepSeconds(0.9);
  EXPECT_TRUE(w.object("/Menu/LoadingAd")->activeSelf());
  w.stepSeconds(0.2);
  EXPECT_FALSE(w.object("/Menu/LoadingAd")->activeSelf());
}

TEST(MenuBalances, ARewardCountsUpOnTheScreenWhileTheBalanceTextHoldsTheValue) {
  GameWorld w;
  visit(w, 30);
  auto* value = w.object("/Menu/Balances/Gems/Value")->getComponent<ui::Text>();
  auto* shown = w.object("/Menu/Balances/Gems/Value/Shown")->getComponent<ui::Text>();
  // One frame lets the counter take the opening balance before it is read.
  w.step();
  EXPECT_EQ(shown->text, "30") << "the balance at the start, not counted from 0";
  menuOf(w).reward();  // type 0: 50 gems
  EXPECT_EQ(value->text, "80");
  w.step(6);  // 0.1 s into the 0.8 s count
  // Only the open range is checked, as the exact number at this moment depends on the shape of the
  // count. Strict bounds rule out both a counter that has not started and one that jumps straight
  // to 80.
  int between = std::stoi(shown->text);
  EXPECT_GT(between, 30);
  EXPECT_LT(between, 80);
  // About 0.7 s of the count is left, so a full second is enough for it to finish.
  w.stepSeconds(1);
  EXPECT_EQ(shown->text, "80") << "it lands on the value";
}
