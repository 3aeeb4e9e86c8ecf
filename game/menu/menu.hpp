// Menu: the menu scene's main controller, beside SceneLoadewr. It shows the
// progress and the balances, offers continue and new game, starts a play
// behind the loading panel (an interstitial, a fixed wait, then the
// asynchronous load with its bar and a tip), runs the light shop and its tabs,
// asks for rewarded ads and pays them, and carries the exit dialog, the
// outbound links, the banners and every menu sound.
//
// Implementation by concern: menu.cpp (start-up, progress, dialogs, links),
// menu_shop.cpp (lights, tabs, credits), menu_ads.cpp (loading, ads, rewards).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/render/texture.hpp"

namespace engine::ui {
class Text;
class Button;
class Image;
}  // namespace engine::ui
namespace engine::audio {
class AudioSource;
class AudioClip;
}  // namespace engine::audio
namespace engine::scene {
class SceneLoad;
}

namespace game {

class Menu : public engine::Behaviour {
 public:
  using Object = engine::Ref<engine::SceneObject>;
  using TextRef = engine::Ref<engine::ui::Text>;
  using ButtonRef = engine::Ref<engine::ui::Button>;
  using Clip = engine::AssetRef<engine::audio::AudioClip>;

  // 0 no light, else light index + 1. Read by nothing outside the menu.
  static int lightEquipped;

  // Main screen and scene flow.
  Object continueButton, loadingPanel, exitPanel, newPanel, itemPanel, comingSoon;
  TextRef newGameText, levelsCompleted;
  std::vector<TextRef> gemsText, diamondsText;
  std::shared_ptr<engine::scene::SceneLoad> loading;
  engine::Ref<engine::ui::Image> loadimgBar;
  Clip click, fail, success;
  engine::Ref<engine::audio::AudioSource> sfx;
  // The loading panel's tip line and the tips it draws from.
  TextRef loadingText;
  std::vector<std::string> loadingHints;

  // Light items and the shop, by light index (three offer buttons per light).
  std::vector<Object> lightsButtons;
  std::vector<engine::AssetRef<engine::render::Sprite>> lightSprite2;
  std::vector<Object> buyButtons;
  std::vector<Object> checkmarks;
  std::vector<int32_t> cost;
  Object notEnough;
  ButtonRef diamondButton, gemsButton, adsButton;
  Object diamondsPanel, gemsPanel, adsPanel;

  // Rewarded ads and the loading-ad overlay.
  Object loadingAd, errorPanel;
  TextRef errorText;

  void awake() override;
  void start() override;
  void update() override;

  // Progress and scene flow.
  void continueGame();
  void newGameButton();
  void newGame();
  void StartGame();
  void loadScene();
  void back();
  void exitButton();
  void exit();
  void ExitPanelDisable();
  void showRectBanner();
  void hideRectBanner();
  void buttonSound();

  // Outbound links.
  void facebook();
  void youtube();
  void instagram();
  void twitter();
  void rateUs();
  void PrivacyPolicy();
  void moreGames();

  // Light items and the shop.
  void Firstime();
  void buyItemsGems(int item);
  void selectLight(int i);
  void ActivateButtons(const std::string& name);
  void shopButtons(int i);
  void addGems(int ammount);
  void addDiamonds(int ammount);

  // Ads and rewards.
  void rewardAd(int i);
  void ShowAd(int adType);
  engine::Routine IEShowAd(uint8_t adType);
  void showIntAd();
  void disLoadingAd();
  void NoAdAvail();
  void reward();

  int rewardType() const { return mRewardType; }
  int level() const { return mLevel; }
  int level1() const { return mLevel1; }

  static void bind(engine::ClassBuilder<Menu>& b);

 private:
  void play(const Clip& clip);
  void showGems();
  void showDiamonds();
  void showError(const std::string& message);
  // Opens the link of a settings key; false (and the player told) when it cannot.
  bool openOutbound(std::string_view configKey);
  void pickTip();
  void checkScene();
  // The price of light `item`, or -1 when it has none that can be paid.
  int32_t price(int item) const;

  int32_t mLevel = 0, mLevel1 = 0;
  int32_t mRewardType = 0;
};

}  // namespace game
