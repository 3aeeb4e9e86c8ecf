// HouseAdScreens: the house ads on screen. A runtime module that, at the very
// start of each frame (before the main-thread executor runs what the ads'
// thread answered), answers the loads whose time has come, plays the
// full-screen ad (countdowns, the close button's wait, the reward at the end
// of a rewarded ad), keeps each shown banner's strip or card on screen, and
// refreshes the inspector. Everything is drawn with the UI's widgets on the
// "HouseAds" canvas of the persistent scene, above every other canvas; a
// full-screen ad takes every touch.
//
// Threading: main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/house_ads.hpp"
#include "engine/core/core.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine::ui {
class Button;
class Image;
class Text;
class UiBuilder;
}  // namespace engine::ui

namespace engine::ads {

class HouseAdScreens : public RuntimeModule {
 public:
  HouseAdScreens(Runtime& rt, std::shared_ptr<HouseCore> core);
  ~HouseAdScreens() override;

  // Before the executor (-1000): what is answered here reaches the game this frame.
  int order() const override { return -1100; }
  void input(Runtime& rt) override;

  // Runs `answer` once the settings' load time has passed.
  void afterLoadTime(std::function<void()> answer);
  void track(std::weak_ptr<HouseBanner> banner);
  // Puts the ad on screen; false when another full-screen ad is there.
  bool present(std::shared_ptr<HouseFullScreen> ad);
  void openInspector();

  // ---- What is on screen (tests, the bot, pictures) -------------------------
  SceneObject* fullScreen() const;  // the full-screen ad's screen, or null
  services::AdFormat fullScreenFormat() const;
  // A rewarded ad: seconds of it still to watch; an interstitial: until it can be closed.
  double remaining() const;
  // What a player taps to be done with the full-screen ad now: its close
  // button once it can be closed (a rewarded ad's before the end asks first),
  // the question's "Leave" while it is asked; null while it must be waited for.
  ui::Button* closeButton() const;
  SceneObject* bannerOnScreen(services::AdFormat format) const;
  SceneObject* inspector() const;

 private:
  // The full-screen ad on screen.
  struct Playing {
    std::shared_ptr<HouseFullScreen> ad;
    Ref<SceneObject> screen, wait, confirm, art;
    Ref<ui::Button> close, leave;
    Ref<ui::Image> waitRing, progress;
    Ref<ui::Text> waitText, countdown;
    double elapsed = 0, length = 0;
    bool confirming = false, earned = false;
  };
  // A banner and what is drawn of it: a strip for each of the catalog's
  // cards, built the first time that card is shown and kept, the drawn
  // card's alone active (a new card every half minute then builds nothing
  // once each card has been seen).
  struct Strip {
    std::weak_ptr<HouseBanner> banner;
    std::vector<Ref<SceneObject>> cards;  // by the card's place in the catalog; null: not yet shown
    Ref<SceneObject> root;                // the drawn card's
    const HouseAdCard* drawn = nullptr;
    double shownFor = 0;
    bool wasOnScreen = false;
  };

  SceneObject& canvas();
  SceneObject& layer(const char* name);
  void answerLoads(double now);
  void play(float dt);
  void endFullScreen(bool tellTheGame);
  void syncBanners(float dt);
  void buildFullScreen(Playing& p);
  void buildRewardParts(Playing& p, ui::UiBuilder& u, SceneObject& card);
  void showCard(Strip& s, const std::shared_ptr<HouseBanner>& b, const HouseAdCard& card);
  SceneObject& buildStrip(const std::shared_ptr<HouseBanner>& b, const HouseAdCard& card);
  void refreshInspector();
  void openLink(const HouseAdCard& card);
  void closePressed();

  Runtime& mRt;
  std::shared_ptr<HouseCore> mCore;
  Ref<SceneObject> mCanvas, mInspector;
  Ref<ui::Text> mInspectorText;
  struct Load {
    double due;
    std::function<void()> answer;
  };
  std::vector<Load> mLoads;
  std::unique_ptr<Playing> mPlaying;
  std::vector<std::unique_ptr<Strip>> mStrips;
};

}  // namespace engine::ads
