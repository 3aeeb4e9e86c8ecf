// SceneLoadewr: the menu scene's controller that the rest of the game relies
// on. It publishes itself in SceneLoadewr.Instance (the ad controller pays a
// reward earned in the menu to it), and its static lightEquipped is the light
// the player carries into the level. It shows progress and balances, offers
// a new game, sells and lends the four light items, and starts a play.
#pragma once

#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/render/texture.hpp"

namespace engine::ui {
class Text;
class Button;
class Image;
}  // namespace engine::ui

namespace game {

class Menu;

class SceneLoadewr : public engine::Behaviour {
 public:
  static engine::Ref<SceneLoadewr> Instance;
  // 0 no light, else light index + 1 (0 lighter, 1 candle, 2 torch, 3 lantern).
  static int lightEquipped;

  // Texts.
  engine::Ref<engine::ui::Text> errorText, levelsCompleted, newGameText;
  // By light index: the selected light's mark, the select buttons, the look of
  // a usable select button, the offer buttons (three per light), the prices.
  std::vector<engine::Ref<engine::SceneObject>> checkmarks;
  std::vector<engine::Ref<engine::SceneObject>> lightsButtons;
  std::vector<engine::AssetRef<engine::render::Sprite>> lightSprite2;
  std::vector<engine::Ref<engine::SceneObject>> buyButtons;
  std::vector<int32_t> cost;
  std::vector<engine::Ref<engine::ui::Text>> gemsText, diamondsText;
  engine::Ref<engine::SceneObject> notEnough, errorPanel, continueButton, comingSoon, newPanel,
      itemPanel, exitPanel, playBtn;
  std::vector<engine::Ref<engine::SceneObject>> Panels;

  void awake() override;
  void start() override;

  void Firstime();
  void newGameButton();
  void newGame();
  void AnimationStop();
  void loadScene(int number);
  void ActivatePanel(const std::string& name);
  void ExitApplication();
  void ExitPanelEnable();
  void hideRectBanner();
  void ActivateButtons(const std::string& name);
  void buyItemsGems(int item);
  engine::Routine NotEnough();
  void selectLight(int i);
  void rewardAd(int i);
  void reward();
  // A rewarded ad asked for by the Menu beside this controller: its reward,
  // reported here, is handed to that Menu. A request of this controller's
  // own (rewardAd) takes the hand-over back.
  void rewardFor(engine::Ref<Menu> menu);

  int rewardType() const { return mRewardType; }
  int level() const { return mLevel; }

  static void bind(engine::ClassBuilder<SceneLoadewr>& b);

 private:
  void showBalances();

  int mLevel = 0, mLevel1 = 0, mRewardType = 0;
  engine::Ref<Menu> mMenuAsked;
};

}  // namespace game
