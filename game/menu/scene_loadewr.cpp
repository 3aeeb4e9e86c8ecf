/*
 * Runs the menu scene on top of the progress store: awake publishes the object, start turns the
 * stored values into texts, buttons and a light in hand, and the methods registered in bind then
 * change both store and screen. A purchase checks the price, ownership and balance before it takes
 * gems and sets the light's key. A rewarded ad works in two steps: rewardAd or rewardFor notes who
 * asked, and a later call to reward pays. The chosen light stays in the static lightEquipped until
 * loadScene saves it on the way to the game scene.
 */
#include "game/menu/scene_loadewr.hpp"

#include "engine/anim/animator.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/level/objective_table.hpp"
#include "game/level/progress.hpp"
#include "game/menu/light_items.hpp"
#include "game/menu/menu.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;
namespace keys = progress;

// Both statics belong to the class, not to one menu object, so code elsewhere can read them
// without a reference to the scene. Instance is set in awake and must be tested before use, as it
// starts out empty.
Ref<SceneLoadewr> SceneLoadewr::Instance;
int SceneLoadewr::lightEquipped = 0;

void SceneLoadewr::awake() {
  // Before any start-up of the menu: the lighter counts as owned in this
  // controller's keys, and the ad controller can reach this object.
  progress::write(ctx(), keys::kNewLighterBtn, 1);
  Instance = Ref<SceneLoadewr>(*this);
}

// The order matters: the store is initialised before it is read, loans are cleared before a light
// is chosen, and Firstime comes after analytics is ready.
void SceneLoadewr::start() {
  Context& c = ctx();
  // First of all: the first-run design event below must reach the outbox.
  initializeAnalytics(c);
  // The string has to match the name under which bind registers the method.
  invoke("AnimationStop", 2.0);
  progress::initialise(c);
  for (int i = 0; i < lights::kCount; ++i)
    if (lights::owned(c, i)) lights::showUsable(lightsButtons, lightSprite2, buyButtons, i);
  // The button is only ever hidden here, so the scene has to supply it switched on.
  if (progress::read(c, keys::kLevelNo) == 0) setActive(continueButton, false);
  // A loan lasts for one visit. Clearing the keys before lightInHand is asked keeps a light lent
  // last time from counting now.
  for (int i = 0; i < lights::kCount; ++i) progress::write(c, lights::lendKey(i), 0);
  lightEquipped = 0;
  mLevel = progress::read(c, keys::kLevelNo);
  // The stored number counts finished objectives, so the one to play is one higher: 3 finished
  // shows "Objective # 4".
  mLevel1 = mLevel + 1;
  showBalances();
  // Once the count reaches kObjectiveCount there is no next objective to name, so the coming-soon
  // panel takes its place.
  if (mLevel >= kObjectiveCount) {
    setText(levelsCompleted, "Objectives completed");
    setActive(comingSoon, true);
  } else {
    setText(levelsCompleted, "Objective # " + std::to_string(mLevel1));
  }
  Firstime();
  if (progress::takeResetNotice(c)) {
    setActive(errorPanel, true);
    setText(errorText, std::string(progress::kResetNotice));
  }
  // The visit starts with a light in hand: the reset above, then the choice.
  int inHand = lights::lightInHand(c);
  lightEquipped = inHand + 1;
  lights::markChosen(checkmarks, inHand);
  if (GoogleAdMobControllerM::Instance) GoogleAdMobControllerM::Instance->ShowBanner();
}

void SceneLoadewr::showBalances() { progress::showBalances(ctx(), gemsText, diamondsText); }

// A second call only writes the flag again. The lighter's key was already set in awake, so what
// the first run adds is the design event and the refreshed button.
void SceneLoadewr::Firstime() {
  if (progress::read(ctx(), keys::kFirstTime) == 0) {
    designEvent(ctx(), lights::purchaseEvent(0));
    progress::write(ctx(), keys::kNewLighterBtn, 1);
    lights::showUsable(lightsButtons, lightSprite2, buyButtons, 0);
  }
  progress::write(ctx(), keys::kFirstTime, 1);
}

// With no objective finished there is nothing to lose, so the item panel opens at once; otherwise
// the player is asked first.
void SceneLoadewr::newGameButton() {
  if (progress::read(ctx(), keys::kLevelNo) < 1) {
    setActive(itemPanel, true);
    return;
  }
  setActive(newPanel, true);
  setText(newGameText, "You have completed " + std::to_string(mLevel) +
                           " objectives.\nWould you like to reset?");
}

// Resets the objective number only: gems, diamonds and owned lights stay as they are.
void SceneLoadewr::newGame() {
  progress::write(ctx(), keys::kLevelNo, 0);
  setActive(itemPanel, true);
}

void SceneLoadewr::AnimationStop() {
  if (SceneObject* b = playBtn.get())
    if (auto* a = b->getComponent<anim::Animator>()) a->setEnabled(false);
}

void SceneLoadewr::loadScene(int number) {
  // The light is saved before the load is requested, and only for the game scene; going to another
  // scene leaves the remembered light alone.
  if (number == kGameScene) lights::rememberLightInHand(ctx(), lightEquipped);
  if (auto* scenes = ctx().services.get<scene::SceneManager>()) scenes->loadSceneAsync(number);
}

// Opens the panels whose object name matches and closes the rest, so a name that matches none
// closes them all. Empty references are skipped.
void SceneLoadewr::ActivatePanel(const std::string& name) {
  for (auto& p : Panels)
    if (SceneObject* o = p.get()) o->setActive(o->name() == name);
}

void SceneLoadewr::ExitApplication() { quitApplication(ctx()); }

// Closes the exit panel, whatever the name suggests.
void SceneLoadewr::ExitPanelEnable() { setActive(exitPanel, false); }

void SceneLoadewr::hideRectBanner() {
  if (GoogleAdMobControllerM::Instance) GoogleAdMobControllerM::Instance->HideRectBanner();
}

void SceneLoadewr::ActivateButtons(const std::string& name) {
  lights::activateByName(lightsButtons, name);
}

void SceneLoadewr::buyItemsGems(int item) {
  // The range tests come first so that cost is never indexed out of bounds. A negative price marks
  // a light as not for sale, while a price of 0 is accepted.
  if (!lights::valid(item) || item >= static_cast<int>(cost.size()) ||
      cost[static_cast<size_t>(item)] < 0) {
    warnf("{}: buyItemsGems({}) has no light with a price", object().path(), item);
    return;
  }
  int32_t price = cost[static_cast<size_t>(item)];
  // Owned through either controller is owned: nothing is charged twice.
  if (lights::owned(ctx(), item)) {
    logf("{} is owned already", lights::loaderKey(item));
    lights::showUsable(lightsButtons, lightSprite2, buyButtons, item);
    return;
  }
  if (progress::read(ctx(), keys::kGems) < price) {
    // A new refusal shows the panel for its own 5 seconds: an earlier
    // showing's end must not hide it early.
    stopRoutine("NotEnough");
    startRoutine("NotEnough", NotEnough());
    return;
  }
  // The balance was found to cover the price, so the result cannot fall below zero: 300 gems less
  // a price of 250 leaves 50.
  progress::write(ctx(), keys::kGems,
                  progress::saturatingAdd(progress::read(ctx(), keys::kGems), -int64_t{price}));
  progress::showBalance(ctx(), keys::kGems, gemsText);
  designEvent(ctx(), lights::purchaseEvent(item));
  progress::write(ctx(), lights::loaderKey(item), 1);
  lights::showUsable(lightsButtons, lightSprite2, buyButtons, item);
  // The light's store key doubles as the button name that is looked up here.
  ActivateButtons(std::string(lights::loaderKey(item)));
}

// The panel is hidden only after the wait, so a routine stopped midway leaves it showing; the
// restarted one in buyItemsGems then counts a full 5 seconds.
Routine SceneLoadewr::NotEnough() {
  setActive(notEnough, true);
  co_await seconds(5);
  setActive(notEnough, false);
}

void SceneLoadewr::selectLight(int i) {
  lightEquipped = i + 1;
  lights::markChosen(checkmarks, i);
}

void SceneLoadewr::rewardAd(int i) {
  // reward takes no argument, so the type must be noted before the ad is shown: 0 is gems, 1
  // diamonds, 2 to 5 a lent light.
  mRewardType = i;
  mMenuAsked.reset();
  logDebug(fmt::format("Rewarded ad asked for: reward type {}", i));
  if (networkReachable(ctx())) {
    if (GoogleAdMobControllerM::Instance) GoogleAdMobControllerM::Instance->ShowRewardedAd();
    return;
  }
  log("no internet");
  setActive(errorPanel, true);
  setText(errorText, "No Internet Access");
}

void SceneLoadewr::rewardFor(Ref<Menu> menu) { mMenuAsked = menu; }

void SceneLoadewr::reward() {
  // The last request was the Menu's: it pays its own type, with its sounds.
  if (Menu* m = mMenuAsked.get()) {
    m->reward();
    return;
  }
  Context& c = ctx();
  // Types 0 and 1 pay 50 of their currency. A type outside 0 to 5 pays nothing.
  if (mRewardType == 0 || mRewardType == 1) {
    std::string_view key = mRewardType == 0 ? keys::kGems : keys::kDiamonds;
    progress::add(c, key, 50);
    progress::showBalance(c, key, mRewardType == 0 ? gemsText : diamondsText);
    designEvent(c, mRewardType == 0 ? "Reward Ad Gems" : "Reward Ad Diamonds");
  } else if (mRewardType >= 2 && mRewardType <= 5) {
    // Types 2 to 5 map to light indexes 0 to 3, so type 4 lends light 2, the torch.
    int light = mRewardType - 2;
    progress::write(c, lights::lendKey(light), 1);
    // A lent light can be chosen: its button's component comes on too.
    lights::showUsable(lightsButtons, lightSprite2, buyButtons, light);
    designEvent(c, lights::lendEvent(light));
  }
}

// The strings are the names by which fields and methods are known outside the C++ code, so
// renaming a member must not change them by accident. AnimationStop and NotEnough are also
// referred to by string in this class.
void SceneLoadewr::bind(ClassBuilder<SceneLoadewr>& b) {
  b.field("errorText", &SceneLoadewr::errorText)
      .field("levelsCompleted", &SceneLoadewr::levelsCompleted)
      .field("newGameText", &SceneLoadewr::newGameText)
      .field("checkmarks", &SceneLoadewr::checkmarks)
      .field("lightsButtons", &SceneLoadewr::lightsButtons)
      .field("lightSprite2", &SceneLoadewr::lightSprite2)
      .field("buyButtons", &SceneLoadewr::buyButtons)
      .field("cost", &SceneLoadewr::cost)
      .field("gemsText", &SceneLoadewr::gemsText)
      .field("diamondsText", &SceneLoadewr::diamondsText)
      .field("notEnough", &SceneLoadewr::notEnough)
      .field("errorPanel", &SceneLoadewr::errorPanel)
      .field("continueButton", &SceneLoadewr::continueButton)
      .field("comingSoon", &SceneLoadewr::comingSoon)
      .field("newPanel", &SceneLoadewr::newPanel)
      .field("itemPanel", &SceneLoadewr::itemPanel)
      .field("exitPanel", &SceneLoadewr::exitPanel)
      .field("playBtn", &SceneLoadewr::playBtn)
      .field("Panels", &SceneLoadewr::Panels);
  b.method("Firstime", &SceneLoadewr::Firstime)
      .method("newGameButton", &SceneLoadewr::newGameButton)
      .method("newGame", &SceneLoadewr::newGame)
      .method("AnimationStop", &SceneLoadewr::AnimationStop)
      .method("loadScene", &SceneLoadewr::loadScene)
      .method("ActivatePanel", &SceneLoadewr::ActivatePanel)
      .method("ExitApplication", &SceneLoadewr::ExitApplication)
      .method("ExitPanelEnable", &SceneLoadewr::ExitPanelEnable)
      .method("hideRectBanner", &SceneLoadewr::hideRectBanner)
      .method("ActivateButtons", &SceneLoadewr::ActivateButtons)
      .method("buyItemsGems", &SceneLoadewr::buyItemsGems)
      .method("NotEnough", &SceneLoadewr::NotEnough)
      .method("selectLight", &SceneLoadewr::selectLight)
      .method("rewardAd", &SceneLoadewr::rewardAd)
      .method("reward", &SceneLoadewr::reward);
}
GH_REGISTER_COMPONENT(SceneLoadewr);

}  // namespace game
