// Menu: the outbound links, the sounds, the cross-promotion tile, the
// selection buttons, and a menu scene that lacks what it should bind.
#include <gtest/gtest.h>

#include <functional>

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/services/config.hpp"
#include "engine/services/reachability.hpp"
#include "engine/services/url_opener.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/menu/cross_promotion.hpp"
#include "game/menu/menu.hpp"
#include "game/menu/selection_button_activatior.hpp"
#include "tests/game/support/game_world.hpp"

using namespace engine;
using gametest::GameWorld;

namespace {

// Dereferences what find returns with no check, so call it only once a scene that holds a Menu has
// loaded; in most tests here that means after visit.
game::Menu& menuOf(GameWorld& w) { return *w.find<game::Menu>(); }

// The fatal assertion needs a void function and leaves only this helper: if the menu does not
// open, the calling test is marked failed but still runs on. Anything the menu must see when it
// opens has to be stored before this call.
void visit(GameWorld& w) {
  w.returningPlayer();
  ASSERT_TRUE(w.visitMenu());
}

// A hidden panel reads as the empty string, whatever text it still holds from an earlier error, so
// comparing with "" checks that the player is being told nothing.
std::string errorShown(GameWorld& w) {
  if (!w.object("/Menu/ErrorPanel")->activeSelf()) return "";
  return w.object("/Menu/ErrorPanel/Card/Message")->getComponent<ui::Text>()->text;
}

}  // namespace

// The operation is a pointer to member, so one test body can drive all seven handlers, which take
// no arguments, through (m.*k.op)().
struct LinkCase {
  const char* name;
  void (game::Menu::*op)();
  const char* address;  // as the shipped settings file has it
  bool clicks;          // the click sound after opening
};

class MenuLinks : public testing::TestWithParam<LinkCase> {};

// Runs the same operation twice on one menu, first online and then offline. The second half relies
// on the first having left exactly one request behind and no error showing.
TEST_P(MenuLinks, OpenTheSettingsFilesAddressOrTellThePlayerOffline) {
  const LinkCase& k = GetParam();
  GameWorld w;
  visit(w);
  game::Menu& m = menuOf(w);
  // Taken after the visit, so a sound played while the menu opened does not count towards the
  // operation's click.
  size_t before = m.sfx->oneShotCount();
  (m.*k.op)();
  // Fatal, because the next line indexes the first entry. The exact count also catches a handler
  // that opens its page twice.
  ASSERT_EQ(w.links->opened().size(), 1u);
  EXPECT_EQ(w.links->opened()[0], k.address);
  EXPECT_EQ(m.sfx->oneShotCount() - before, k.clicks ? 1u : 0u);
  EXPECT_EQ(errorShown(w), "");
  // With no network nothing is started and the player is told at once.
  w.network->set(services::Reachability::NotReachable);
  (m.*k.op)();
  // The one request is still that of the online pass. Requests are counted here, not opened pages,
  // so the offline press must stop before it reaches the opener at all.
  EXPECT_EQ(w.links->requests().size(), 1u);
  EXPECT_EQ(errorShown(w), "No Internet Access");
}

// The four social links click and the other three open silently. The lambda turns each name into
// part of the test's name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Seven, MenuLinks,
    testing::Values(
        LinkCase{"facebook", &game::Menu::facebook, "https://social.grinhouse.example/facebook",
                 true},
        LinkCase{"youtube", &game::Menu::youtube, "https://social.grinhouse.example/youtube", true},
        LinkCase{"instagram", &game::Menu::instagram, "https://social.grinhouse.example/instagram",
                 true},
        LinkCase{"twitter", &game::Menu::twitter, "https://social.grinhouse.example/twitter", true},
        LinkCase{"rateUs", &game::Menu::rateUs, "https://store.grinhouse.example/app/grinhouse",
                 false},
        LinkCase{"privacy", &game::Menu::PrivacyPolicy, "https://grinhouse.example/privacy", false},
        LinkCase{"moreGames", &game::Menu::moreGames,
                 "https://store.grinhouse.example/developer/grinhouse-studio", false}),
    [](const testing::TestParamInfo<LinkCase>& i) { return std::string(i.param.name); });

// One bad address does not fail the merge: mergeString still returns true, logs a single line and
// leaves the shipped address standing. The merge comes before the visit, so rateUs runs on the
// settings that survived it.
TEST(MenuLinks, ASettingsFileAddressThatIsNotHttpIsRefusedWithOneLine) {
  GameWorld w;
  auto* config = w.rt.services().get<services::Config>();
  ASSERT_NE(config, nullptr);
  LogCapture logs;
  // A player's settings file pointing the store page somewhere else.
  ASSERT_TRUE(config->mergeString("[links]\nstore_page = \"file:///etc/passwd\"\n", "test.toml"));
  // Counted before the visit, so lines logged while the menu opens cannot disturb the number.
  EXPECT_EQ(logs.lines().size(), 1u);
  EXPECT_TRUE(logs.containsSubstring("the scheme 'file:'"));
  visit(w);
  menuOf(w).rateUs();
  ASSERT_EQ(w.links->opened().size(), 1u);
  EXPECT_EQ(w.links->opened()[0], "https://store.grinhouse.example/app/grinhouse")
      << "the shipped address stays";
}

// Being https is not enough for an address to open: it must also be one the settings file lists.
// The list is swapped on the tile itself, and the first two entries are tapped, one with a scheme
// that is not a web one and one with an unlisted host.
TEST(MenuLinks, AnAddressTheSettingsFileDoesNotListIsNotOpenedAndThePlayerIsTold) {
  GameWorld w;
  visit(w);
  auto* promo = w.find<game::crossPromotion>();
  promo->object().setActive(false);
  promo->linksAndroid = {"javascript:alert(1)", "https://elsewhere.example/app", "x"};
  promo->object().setActive(true);
  // The index picks the entry a tap uses, so setting it by hand avoids waiting for the tile to
  // cycle. The capture starts only after the tile is back on, and its two lines are one for each
  // tap.
  promo->index = 0;
  LogCapture logs;
  promo->onClick();
  promo->index = 1;
  promo->onClick();
  EXPECT_TRUE(w.links->opened().empty());
  EXPECT_EQ(logs.lines().size(), 2u);
  EXPECT_TRUE(logs.containsSubstring("scheme"));
  EXPECT_EQ(errorShown(w), "This page cannot be opened");
}

// ---------------------------------------------------------------------------
// Sounds

struct SoundCase {
  const char* name;
  // A std::function and not a pointer to member, since many of the operations need an argument, as
  // in shopButtons(2).
  std::function<void(game::Menu&)> act;
  int click, fail, success;  // one-shots of each clip
};

class MenuSounds : public testing::TestWithParam<SoundCase> {};

// Runs the operation in three fresh worlds, one for each clip, so no run inherits gems, panels or
// sounds from another. For newGameAtThree the three runs must count 0, 1 and 0. This relies on a
// null clip adding nothing to the one-shot count.
TEST_P(MenuSounds, EachOperationPlaysItsOwnSound) {
  const SoundCase& k = GetParam();
  int played[3] = {0, 0, 0};
  // One clip at a time, so that the count says which one played.
  for (int clip = 0; clip < 3; ++clip) {
    GameWorld w;
    // Chosen to split the shop: 130 gems pay for the candle at 120, which succeeds, but not for
    // the torch, which fails. Level 3 is what makes newGameButton play the fail sound.
    w.storeValue("gems", 130);
    w.storeValue("LevelNo", 3);
    visit(w);
    game::Menu& m = menuOf(w);
    // The clip under test is saved before all three are cleared, then put back alone; clearing
    // first would lose it.
    auto keep = clip == 0 ? m.click : clip == 1 ? m.fail : m.success;
    m.click = m.fail = m.success = nullptr;
    (clip == 0 ? m.click : clip == 1 ? m.fail : m.success) = keep;
    size_t before = m.sfx->oneShotCount();
    k.act(m);
    played[clip] = static_cast<int>(m.sfx->oneShotCount() - before);
  }
  EXPECT_EQ(played[0], k.click);
  EXPECT_EQ(played[1], k.fail);
  EXPECT_EQ(played[2], k.success);
}

// The numbers are click, fail, success, and no row expects more than one sound. Continue is
// silent, and newGame clicks at the same level where newGameButton fails. No ad has been made
// ready for rewardAd, yet only the click is expected.
INSTANTIATE_TEST_SUITE_P(
    Operations, MenuSounds,
    testing::Values(SoundCase{"buttonSound", [](game::Menu& m) { m.buttonSound(); }, 1, 0, 0},
                    SoundCase{"newGameAtThree", [](game::Menu& m) { m.newGameButton(); }, 0, 1, 0},
                    SoundCase{"newGame", [](game::Menu& m) { m.newGame(); }, 1, 0, 0},
                    SoundCase{"continue", [](game::Menu& m) { m.continueGame(); }, 0, 0, 0},
                    SoundCase{"back", [](game::Menu& m) { m.back(); }, 1, 0, 0},
                    SoundCase{"exitButton", [](game::Menu& m) { m.exitButton(); }, 1, 0, 0},
                    SoundCase{"selectLight", [](game::Menu& m) { m.selectLight(0); }, 1, 0, 0},
                    SoundCase{"shopTab", [](game::Menu& m) { m.shopButtons(2); }, 1, 0, 0},
                    SoundCase{"buyCandle", [](game::Menu& m) { m.buyItemsGems(1); }, 0, 0, 1},
                    SoundCase{"buyTorch", [](game::Menu& m) { m.buyItemsGems(2); }, 0, 1, 0},
                    SoundCase{"addGems", [](game::Menu& m) { m.addGems(5); }, 0, 0, 1},
                    SoundCase{"reward", [](game::Menu& m) { m.reward(); }, 0, 0, 1},
                    SoundCase{"rewardAd", [](game::Menu& m) { m.rewardAd(0); }, 1, 0, 0}),
    [](const testing::TestParamInfo<SoundCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Cross-promotion

TEST(CrossPromotion, CyclesItsIconsInRealTimeAndOpensTheOneShown) {
  GameWorld w;
  visit(w);
  auto* promo = w.find<game::crossPromotion>();
  ASSERT_NE(promo, nullptr);
  // Fatal, as icons 0 and 1 are indexed below. With three addresses as well, each icon has a page
  // to open.
  ASSERT_EQ(promo->icons.size(), 3u);
  EXPECT_EQ(promo->addresses().size(), 3u) << "the settings file's promoted apps";
  auto* image = w.object("/Menu/MainPanel/CrossPromotion")->getComponent<ui::Image>();
  EXPECT_EQ(promo->index, 0);
  EXPECT_EQ(image->sprite, promo->icons[0]);
  w.rt.clock().setTimeScale(0);  // paused: the tile goes on
  // The extra 0.05 s carries the clock just past the first change and far short of the second, so
  // exactly one step from 0 to 1 is expected.
  w.stepSeconds(promo->delay + 0.05);
  EXPECT_EQ(promo->index, 1);
  EXPECT_EQ(image->sprite, promo->icons[1]);
  // A tap just after the change opens the new icon's page.
  promo->onClick();
  ASSERT_EQ(w.links->opened().size(), 1u);
  // Indices count from 0 and these addresses from 1, so index 1 opens promoted-2.
  EXPECT_EQ(w.links->opened()[0], "https://store.grinhouse.example/app/promoted-2");
  // With the wait above this makes three delays and 0.05 s in all: the index has gone 0, 1, 2 and
  // back to 0.
  w.stepSeconds(2 * promo->delay);
  EXPECT_EQ(promo->index, 0) << "after the last icon comes the first";
}

// Index 5 lies past the three icons and their addresses, so the tap must be stopped by a range
// check. Two taps and one line show that the complaint is not repeated.
TEST(CrossPromotion, AnIconWithoutAnAddressOpensNothingAndSaysSoOnce) {
  GameWorld w;
  visit(w);
  auto* promo = w.find<game::crossPromotion>();
  promo->index = 5;
  LogCapture logs;
  promo->onClick();
  promo->onClick();
  EXPECT_TRUE(w.links->requests().empty());
  EXPECT_EQ(logs.lines().size(), 1u);
}

TEST(CrossPromotion, OneIconComesBackWithANewShineAndOfflineThePlayerIsTold) {
  GameWorld w;
  visit(w);
  auto* promo = w.find<game::crossPromotion>();
  promo->object().setActive(false);
  // The list shrinks while the tile is off, and the index goes back to 0, the only valid one left,
  // before the tile is switched on again.
  promo->icons.resize(1);
  promo->index = 0;
  promo->object().setActive(true);
  // Two whole delays pass, and after each the next icon is number 0 again. Half a delay is left
  // over so the check does not fall on the moment of a change.
  w.stepSeconds(promo->delay * 2.5);
  EXPECT_EQ(promo->index, 0);
  w.network->set(services::Reachability::NotReachable);
  promo->onClick();
  EXPECT_TRUE(w.links->requests().empty());
  EXPECT_EQ(errorShown(w), "No Internet Access");
}

// ---------------------------------------------------------------------------
// Selection buttons

struct GateCase {
  int32_t stored;
  bool interactable;
};

class SelectionGate : public testing::TestWithParam<GateCase> {};

// The stored value must be in place before the editor is first shown, because the gate reads it
// then. The calls to Activator afterwards show that the button follows the latest key in both
// directions.
TEST_P(SelectionGate, OnlyExactlyOneMakesTheButtonPressable) {
  const GateCase& k = GetParam();
  GameWorld w;
  w.storeValue("touch.custom", k.stored);
  visit(w);
  // The settings' touch-layout Reset: it decides when the editor first shows.
  w.object("/Menu/Settings/Editor")->setActive(true);
  w.step();
  auto* gate =
      w.object("/Menu/Settings/Editor/Bar/Reset")->getComponent<game::SelectionButtonActivatior>();
  ASSERT_NE(gate, nullptr);
  // Fatal, since the checks below go through btn.
  ASSERT_TRUE(gate->btn);
  EXPECT_EQ(gate->btn->interactable, k.interactable);
  // Called again with another key, it follows that key.
  w.storeValue("someKey", 1);
  // This must turn the button on even in the cases where it started off, so the next call has
  // something to turn off whatever value the case stored.
  gate->Activator("someKey");
  EXPECT_TRUE(gate->btn->interactable);
  gate->Activator("");  // a key the store refuses reads 0
  EXPECT_FALSE(gate->btn->interactable);
}

// The values 2 and -1 rule out a test for nonzero, and 2 also rules out a test for one or more:
// only equality with 1 passes all four cases.
INSTANTIATE_TEST_SUITE_P(Stored, SelectionGate,
                         testing::Values(GateCase{0, false}, GateCase{1, true}, GateCase{2, false},
                                         GateCase{-1, false}));

// ---------------------------------------------------------------------------
// A menu scene that lacks what it binds

TEST(MenuScene, MissingPanelsAreSaidOnceAndNothingCrashes) {
  GameWorld w;
  w.useSlice();
  LogCapture logs;
  auto load = w.scenes().loadSceneText(R"({"format": 1, "name": "bare", "objects": [
      {"name": "C", "components": [{"type": "Menu", "fields": {"cost": [0, -5, 10, 20]}}]}]})",
                                       "bare_menu.json", 0);
  ASSERT_EQ(load->status(), scene::LoadStatus::Ready) << load->error();
  w.step();
  // The whole list must come as one line, in this order, and once: adding, removing or renaming a
  // binding in Menu changes this text.
  EXPECT_EQ(logs.count("/C: Menu has no continueButton, loadingPanel, exitPanel, newPanel, "
                       "itemPanel, comingSoon, newGameText, levelsCompleted, loadimgBar, "
                       "notEnough, errorPanel, errorText, loadingAd, sfx in this scene; what "
                       "needs them does nothing"),
            1u);
  EXPECT_TRUE(logs.containsSubstring("Menu.cost[1] is -5"));
  game::Menu& m = menuOf(w);
  for (auto op : {&game::Menu::continueGame, &game::Menu::newGameButton, &game::Menu::newGame,
                  &game::Menu::back, &game::Menu::exitButton, &game::Menu::ExitPanelDisable,
                  &game::Menu::NoAdAvail, &game::Menu::reward, &game::Menu::showIntAd,
                  &game::Menu::rateUs, &game::Menu::StartGame})
    (m.*op)();
  // A loadScene call still pending would come due in the three seconds stepped below and could
  // take the test out of this scene.
  m.cancelInvoke("loadScene");
  m.buyItemsGems(1);
  // Depends on the reward call in the loop above, whose gems are the only ones this player has to
  // spend.
  m.buyItemsGems(2);
  m.shopButtons(1);
  m.rewardAd(3);
  // Long enough for the delayed part of showIntAd, due after a second, to run without its overlay.
  w.stepSeconds(3);
  // The reward paid 50 (type 0), the torch cost 10, the candle's -5 was refused.
  EXPECT_EQ(w.stored("gems"), 40);
  EXPECT_EQ(w.stored("torch"), 1);
  EXPECT_EQ(w.stored("candle"), 0);
}
