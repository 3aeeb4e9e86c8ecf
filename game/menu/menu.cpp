// Menu: start-up, the progress line, continue and new game, the exit dialog,
// the banners, the sounds and the outbound links.
#include "game/menu/menu.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/level/objective_table.hpp"
#include "game/level/progress.hpp"
#include "game/menu/light_items.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;
namespace keys = progress;

// A static belongs to the class, not to one menu object, so its value outlives the scene; start()
// sets it afresh on each visit.
int Menu::lightEquipped = 0;

namespace {
// The result is null when no ad controller is present, so each caller tests it first.
GoogleAdMobControllerM* ads() { return GoogleAdMobControllerM::Instance.get(); }
}  // namespace

void Menu::awake() { checkScene(); }

// A scene that leaves a panel or a price out still runs: what it lacks is
// said once here, and the operations that need it do nothing.
void Menu::checkScene() {
  const std::pair<const char*, bool> required[] = {
      {"continueButton", bool(continueButton)}, {"loadingPanel", bool(loadingPanel)},
      {"exitPanel", bool(exitPanel)},           {"newPanel", bool(newPanel)},
      {"itemPanel", bool(itemPanel)},           {"comingSoon", bool(comingSoon)},
      {"newGameText", bool(newGameText)},       {"levelsCompleted", bool(levelsCompleted)},
      {"loadimgBar", bool(loadimgBar)},         {"notEnough", bool(notEnough)},
      {"errorPanel", bool(errorPanel)},         {"errorText", bool(errorText)},
      {"loadingAd", bool(loadingAd)},           {"sfx", bool(sfx)},
  };
  // Missing names are gathered into one warning, for example "exitPanel, sfx", instead of one line
  // each.
  std::string missing;
  for (auto& [name, set] : required)
    if (!set) missing += (missing.empty() ? "" : ", ") + std::string(name);
  if (!missing.empty())
    warnf("{}: Menu has no {} in this scene; what needs them does nothing", object().path(),
          missing);
  for (int i = 0; i < static_cast<int>(cost.size()); ++i)
    if (cost[static_cast<size_t>(i)] < 0)
      warnf("{}: Menu.cost[{}] is {}; a price cannot be negative, that light is not sold",
            object().path(), i, cost[static_cast<size_t>(i)]);
}

// The order matters: the record gets its first values before anything reads it, and the lend keys
// are cleared before the visit's light is chosen. The progress numbers are copied into members
// here and do not follow the store by themselves afterwards.
void Menu::start() {
  Context& c = ctx();
  initializeAnalytics(c);
  // A new record starts from zero progress, balances and lights. The mark is written last, after
  // the values it stands for, and from then on this block is skipped so that later visits keep
  // what was earned.
  if (progress::read(c, keys::kInit) == 0) {
    for (std::string_view k : {keys::kLevelNo, keys::kLighter, keys::kCandle, keys::kTorch,
                               keys::kLantern, keys::kDiamonds, keys::kGems})
      progress::write(c, k, 0);
    progress::write(c, keys::kInit, 1);
  }
  // Only ownership counts here, in either key family; a light that was merely lent on an earlier
  // visit is not shown as usable.
  for (int i = 0; i < lights::kCount; ++i)
    if (lights::owned(c, i)) lights::showUsable(lightsButtons, lightSprite2, buyButtons, i);
  // At 0 no objective has been completed, so there is nothing to continue.
  if (progress::read(c, keys::kLevelNo) == 0) setActive(continueButton, false);
  // A loan lasts for one menu visit: reward() sets the key to 1 and the next start puts it back to
  // 0.
  for (int i = 0; i < lights::kCount; ++i) progress::write(c, lights::lendKey(i), 0);
  lightEquipped = 0;
  // mLevel is the number of objectives completed and mLevel1 the number of the next one: a stored
  // 3 gives "3 objectives" in the reset question and "Objective # 4" on the progress line.
  mLevel = progress::read(c, keys::kLevelNo);
  mLevel1 = progress::read(c, keys::kLevelNo) + 1;
  showGems();
  showDiamonds();
  Firstime();
  // The visit starts with a light in hand: the reset above, then the choice.
  int inHand = lights::lightInHand(c);
  // Here 0 means no light, so the index is shifted by one: light 2 is stored as 3, while the
  // checkmarks below take the plain index.
  lightEquipped = inHand + 1;
  lights::markChosen(checkmarks, inHand);
  if (ads()) ads()->ShowBanner();
}

void Menu::play(const Clip& clip) {
  // Both the source and the clip are optional, so callers can ask for a sound without checking
  // either.
  if (sfx && clip) sfx->playOneShot(clip);
}

// The balance is read from the store again on each call, so this must follow a write to the gems
// key for the texts to change.
void Menu::showGems() { progress::showBalance(ctx(), keys::kGems, gemsText); }

void Menu::showDiamonds() { progress::showBalance(ctx(), keys::kDiamonds, diamondsText); }

void Menu::showError(const std::string& message) {
  setActive(errorPanel, true);
  setText(errorText, message);
}

// ---------------------------------------------------------------------------
// Continue and new game

void Menu::continueGame() {
  // With ten objectives, a stored 9 still opens the item panel for the last one, while 10 leaves
  // nothing to play and offers a new game instead. StartGame relies on this branch too when it
  // finds every objective cleared.
  if (progress::read(ctx(), keys::kLevelNo) >= kObjectiveCount) {
    setActive(newPanel, true);
    setText(newGameText, "More chapters coming soon.\nWould you like to start a new game?");
    return;
  }
  setActive(itemPanel, true);
}

void Menu::newGameButton() {
  // Below 1 there is no progress to lose, so the player goes straight to the items; otherwise the
  // reset has to be confirmed first, and nothing is written until newGame().
  if (progress::read(ctx(), keys::kLevelNo) < 1) {
    play(click);
    setActive(itemPanel, true);
    return;
  }
  play(fail);
  setActive(newPanel, true);
  setText(newGameText, "You have completed " + std::to_string(mLevel) +
                           " objectives.\nWould you like to reset?");
}

void Menu::newGame() {
  play(click);
  // Only the objective number is reset; gems, diamonds and lights stay as they are.
  progress::write(ctx(), keys::kLevelNo, 0);
  setActive(comingSoon, false);
  // A reset game is at objective 1 from now on: the line and the continue
  // button say so at once, and back() does not bring "Objectives completed"
  // back from the visit's start.
  mLevel = 0;
  mLevel1 = 1;
  setText(levelsCompleted, "Objective # 1");
  setActive(continueButton, false);
  setActive(itemPanel, true);
}

void Menu::back() {
  play(click);
  if (progress::read(ctx(), keys::kLevelNo) == 0) setActive(continueButton, false);
  // mLevel1 is one more than the completed count: all ten done gives 11, which is above 10, while
  // nine done gives 10 and still shows "Objective # 10". The test uses the member, which is why
  // newGame() has to update it along with the store.
  if (mLevel1 > kObjectiveCount) {
    setText(levelsCompleted, "Objectives completed");
    setActive(comingSoon, true);
  } else {
    setText(levelsCompleted, "Objective # " + std::to_string(mLevel1));
  }
}

// ---------------------------------------------------------------------------
// Exit, banners, sounds

void Menu::exitButton() {
  play(click);
  setActive(exitPanel, true);
}

void Menu::exit() {
  play(click);
  quitApplication(ctx());
}

// Closing the dialog also takes the rectangular banner down, although exitButton() does not itself
// put it up.
void Menu::ExitPanelDisable() {
  setActive(exitPanel, false);
  hideRectBanner();
}

void Menu::showRectBanner() {
  if (ads()) ads()->ShowRectBanner();
}

void Menu::hideRectBanner() {
  if (ads()) ads()->HideRectBanner();
}

void Menu::buttonSound() { play(click); }

// ---------------------------------------------------------------------------
// Outbound links: only the addresses of the settings file, started without a
// shell and never waited for. Offline the player is told instead.

bool Menu::openOutbound(std::string_view configKey) {
  // The network is tested before the link is tried so that an offline player gets that reason and
  // not the general one. Both failures play the sound and show the message here, so callers have
  // nothing to report.
  if (!networkReachable(ctx())) {
    play(fail);
    showError("No Internet Access");
    return false;
  }
  if (!openLink(ctx(), configKey)) {
    play(fail);
    showError("This page cannot be opened");
    return false;
  }
  return true;
}

void Menu::facebook() {
  // The click sounds only after the link was opened, since a failure has already played its own
  // sound. The next three handlers follow the same rule.
  if (openOutbound("links.facebook")) play(click);
}

void Menu::youtube() {
  if (openOutbound("links.youtube")) play(click);
}

void Menu::instagram() {
  if (openOutbound("links.instagram")) play(click);
}

void Menu::twitter() {
  if (openOutbound("links.twitter")) play(click);
}

// The result is dropped in these three: success is silent, and a failure has already been shown by
// openOutbound().
void Menu::rateUs() { openOutbound("links.store_page"); }
void Menu::PrivacyPolicy() { openOutbound("links.privacy_policy"); }
void Menu::moreGames() { openOutbound("links.developer_page"); }

// ---------------------------------------------------------------------------

void Menu::bind(ClassBuilder<Menu>& b) {
  b.field("continueButton", &Menu::continueButton)
      .field("loadingPanel", &Menu::loadingPanel)
      .field("exitPanel", &Menu::exitPanel)
      .field("newPanel", &Menu::newPanel)
      .field("newGameText", &Menu::newGameText)
      .field("itemPanel", &Menu::itemPanel)
      .field("comingSoon", &Menu::comingSoon)
      .field("levelsCompleted", &Menu::levelsCompleted)
      .field("gemsText", &Menu::gemsText)
      .field("diamondsText", &Menu::diamondsText)
      .field("loadimgBar", &Menu::loadimgBar)
      .field("click", &Menu::click)
      .field("fail", &Menu::fail)
      .field("success", &Menu::success)
      .field("sfx", &Menu::sfx)
      .field("loadingText", &Menu::loadingText)
      .field("loadingHints", &Menu::loadingHints)
      .field("lightsButtons", &Menu::lightsButtons)
      .field("lightSprite2", &Menu::lightSprite2)
      .field("buyButtons", &Menu::buyButtons)
      .field("checkmarks", &Menu::checkmarks)
      .field("cost", &Menu::cost)
      .field("notEnough", &Menu::notEnough)
      .field("diamondButton", &Menu::diamondButton)
      .field("gemsButton", &Menu::gemsButton)
      .field("adsButton", &Menu::adsButton)
      .field("diamondsPanel", &Menu::diamondsPanel)
      .field("gemsPanel", &Menu::gemsPanel)
      .field("adsPanel", &Menu::adsPanel)
      .field("loadingAd", &Menu::loadingAd)
      .field("errorPanel", &Menu::errorPanel)
      .field("errorText", &Menu::errorText);
  // menu_ads.cpp passes "loadScene" and "disLoadingAd" to invoke() as strings, so those names must
  // stay the same in both places; the compiler does not compare them.
  b.method("continueGame", &Menu::continueGame)
      .method("newGameButton", &Menu::newGameButton)
      .method("newGame", &Menu::newGame)
      .method("StartGame", &Menu::StartGame)
      .method("loadScene", &Menu::loadScene)
      .method("back", &Menu::back)
      .method("exitButton", &Menu::exitButton)
      .method("exit", &Menu::exit)
      .method("ExitPanelDisable", &Menu::ExitPanelDisable)
      .method("showRectBanner", &Menu::showRectBanner)
      .method("hideRectBanner", &Menu::hideRectBanner)
      .method("buttonSound", &Menu::buttonSound)
      .method("facebook", &Menu::facebook)
      .method("youtube", &Menu::youtube)
      .method("instagram", &Menu::instagram)
      .method("twitter", &Menu::twitter)
      .method("rateUs", &Menu::rateUs)
      .method("PrivacyPolicy", &Menu::PrivacyPolicy)
      .method("moreGames", &Menu::moreGames)
      .method("Firstime", &Menu::Firstime)
      .method("buyItemsGems", &Menu::buyItemsGems)
      .method("selectLight", &Menu::selectLight)
      .method("ActivateButtons", &Menu::ActivateButtons)
      .method("shopButtons", &Menu::shopButtons)
      .method("addGems", &Menu::addGems)
      .method("addDiamonds", &Menu::addDiamonds)
      .method("rewardAd", &Menu::rewardAd)
      .method("ShowAd", &Menu::ShowAd)
      .method("showIntAd", &Menu::showIntAd)
      .method("disLoadingAd", &Menu::disLoadingAd)
      .method("NoAdAvail", &Menu::NoAdAvail)
      .method("reward", &Menu::reward);
}
GH_REGISTER_COMPONENT(Menu);

}  // namespace game
