#include "game/menu/scene_loadewr.hpp"

#include <array>

#include "engine/anim/animator.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/google_admob_controller_m.hpp"
#include "game/level/objective_table.hpp"
#include "game/level/progress.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;
namespace keys = progress;

Ref<SceneLoadewr> SceneLoadewr::Instance;
int SceneLoadewr::lightEquipped = 0;

namespace {
constexpr std::array<std::string_view, 4> kOwnedKeys = {keys::kNewLighterBtn, keys::kNewCandleBtn,
                                                        keys::kNewTorchBtn, keys::kNewLatrenBtn};
constexpr std::array<std::string_view, 4> kLendKeys = {keys::kTempLighter, keys::kTempCandle,
                                                       keys::kTempTorch, keys::kTempLantern};
constexpr std::array<std::string_view, 4> kPurchaseEvents = {
    "Item Purchased lighter", "Item Purchased candle", "Item Purchased torch",
    "Item Purchased lantern"};
constexpr std::array<std::string_view, 4> kLendEvents = {"Reward Ad Lighter", "Reward Ad Candle",
                                                         "Reward Ad Torch", "Reward Ad Lantern"};

template <class T>
T* at(const std::vector<Ref<T>>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
}
}  // namespace

void SceneLoadewr::awake() {
  // Before any start-up of the menu: the lighter counts as owned in this
  // controller's keys, and the ad controller can reach this object.
  progress::write(ctx(), keys::kNewLighterBtn, 1);
  Instance = Ref<SceneLoadewr>(*this);
}

void SceneLoadewr::start() {
  Context& c = ctx();
  invoke("AnimationStop", 2.0);
  progress::initialise(c);
  for (int i = 0; i < 4; ++i)
    if (progress::read(c, kOwnedKeys[static_cast<size_t>(i)]) == 1) ownedItemDisplay(i, true);
  if (progress::read(c, keys::kLevelNo) == 0) setActive(continueButton, false);
  for (std::string_view k : kLendKeys) progress::write(c, k, 0);
  lightEquipped = 0;
  mLevel = progress::read(c, keys::kLevelNo);
  mLevel1 = mLevel + 1;
  showBalances();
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
  initializeAnalytics(c);
  if (GoogleAdMobControllerM::Instance) GoogleAdMobControllerM::Instance->ShowBanner();
}

void SceneLoadewr::showBalances() { progress::showBalances(ctx(), gemsText, diamondsText); }

void SceneLoadewr::ownedItemDisplay(int i, bool enableComponent) {
  if (SceneObject* b = at(lightsButtons, i)) {
    if (auto* button = b->getComponent<ui::Button>()) {
      if (enableComponent) {
        button->setEnabled(true);
      } else {
        button->interactable = true;
      }
    }
    if (auto* image = b->getComponent<ui::Image>();
        image && i < static_cast<int>(lightSprite2.size()))
      image->sprite = lightSprite2[static_cast<size_t>(i)];
  }
  for (int k = 3 * i; k < 3 * i + 3; ++k)
    if (SceneObject* offer = at(buyButtons, k)) offer->setActive(false);
}

void SceneLoadewr::Firstime() {
  if (progress::read(ctx(), keys::kFirstTime) == 0) {
    designEvent(ctx(), kPurchaseEvents[0]);
    progress::write(ctx(), keys::kNewLighterBtn, 1);
    ownedItemDisplay(0, true);
  }
  progress::write(ctx(), keys::kFirstTime, 1);
}

void SceneLoadewr::newGameButton() {
  if (progress::read(ctx(), keys::kLevelNo) < 1) {
    setActive(itemPanel, true);
    return;
  }
  setActive(newPanel, true);
  setText(newGameText, "You have completed " + std::to_string(mLevel) +
                           " objectives.\nWould you like to reset?");
}

void SceneLoadewr::newGame() {
  progress::write(ctx(), keys::kLevelNo, 0);
  setActive(itemPanel, true);
}

void SceneLoadewr::AnimationStop() {
  if (SceneObject* b = playBtn.get())
    if (auto* a = b->getComponent<anim::Animator>()) a->setEnabled(false);
}

void SceneLoadewr::loadScene(int number) {
  if (auto* scenes = ctx().services.get<scene::SceneManager>()) scenes->loadSceneAsync(number);
}

void SceneLoadewr::ActivatePanel(const std::string& name) {
  for (auto& p : Panels)
    if (SceneObject* o = p.get()) o->setActive(o->name() == name);
}

void SceneLoadewr::ExitApplication() { quitApplication(ctx()); }

void SceneLoadewr::ExitPanelEnable() { setActive(exitPanel, false); }

void SceneLoadewr::hideRectBanner() {
  if (GoogleAdMobControllerM::Instance) GoogleAdMobControllerM::Instance->HideRectBanner();
}

void SceneLoadewr::ActivateButtons(const std::string& name) {
  for (auto& b : lightsButtons) {
    SceneObject* o = b.get();
    if (!o || o->name() != name) continue;
    if (auto* button = o->getComponent<ui::Button>()) button->interactable = true;
    log("This item is buy:");
  }
}

void SceneLoadewr::buyItemsGems(int item) {
  if (item < 0 || item > 3 || item >= static_cast<int>(cost.size())) {
    warnf("{}: buyItemsGems({}) has no such light or price", object().path(), item);
    return;
  }
  int32_t price = cost[static_cast<size_t>(item)];
  if (progress::read(ctx(), keys::kGems) < price) {
    startRoutine("NotEnough", NotEnough());
    return;
  }
  progress::write(ctx(), keys::kGems,
                  progress::saturatingAdd(progress::read(ctx(), keys::kGems), -int64_t{price}));
  progress::showBalance(ctx(), keys::kGems, gemsText);
  designEvent(ctx(), kPurchaseEvents[static_cast<size_t>(item)]);
  progress::write(ctx(), kOwnedKeys[static_cast<size_t>(item)], 1);
  ownedItemDisplay(item, true);
  ActivateButtons(std::string(kOwnedKeys[static_cast<size_t>(item)]));
}

Routine SceneLoadewr::NotEnough() {
  setActive(notEnough, true);
  co_await seconds(5);
  setActive(notEnough, false);
}

void SceneLoadewr::selectLight(int i) {
  lightEquipped = i + 1;
  for (int j = 0; j < static_cast<int>(checkmarks.size()); ++j)
    setActive(checkmarks[static_cast<size_t>(j)], j == i);
}

void SceneLoadewr::rewardAd(int i) {
  mRewardType = i;
  logDebug(fmt::format("Rewarded ad asked for: reward type {}", i));
  if (networkReachable(ctx())) {
    if (GoogleAdMobControllerM::Instance) GoogleAdMobControllerM::Instance->ShowRewardedAd();
    return;
  }
  log("no internet");
  setActive(errorPanel, true);
  setText(errorText, "No Internet Access");
}

void SceneLoadewr::reward() {
  Context& c = ctx();
  if (mRewardType == 0 || mRewardType == 1) {
    std::string_view key = mRewardType == 0 ? keys::kGems : keys::kDiamonds;
    progress::add(c, key, 50);
    progress::showBalance(c, key, mRewardType == 0 ? gemsText : diamondsText);
    designEvent(c, mRewardType == 0 ? "Reward Ad Gems" : "Reward Ad Diamonds");
  } else if (mRewardType >= 2 && mRewardType <= 5) {
    int light = mRewardType - 2;
    progress::write(c, kLendKeys[static_cast<size_t>(light)], 1);
    ownedItemDisplay(light, false);
    designEvent(c, kLendEvents[static_cast<size_t>(light)]);
  }
}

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
