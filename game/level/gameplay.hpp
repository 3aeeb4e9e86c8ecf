// gameplay: the level controller, one per game scene. At scene set-up it
// reads the stored objective number, places the player and the clown, makes
// that objective's props usable and activates its group; then it runs the
// objective panel, hints, pause, the loading screen, reloading and leaving
// the level, the ad requests at fixed points, and the outcome: cleared,
// failed, rewards and the second chance. Other behaviours find it by a scene
// search; nothing keeps a static reference to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.hpp"

namespace engine::ui {
class Text;
class Image;
class Button;
}  // namespace engine::ui
namespace engine::audio {
class AudioSource;
class AudioClip;
}  // namespace engine::audio
namespace engine::scene {
class SceneLoad;
}

namespace game {

class gameplay : public engine::Behaviour {
 public:
  using Object = engine::Ref<engine::SceneObject>;
  using TextRef = engine::Ref<engine::ui::Text>;

  Object footStepsObj, ClearedScreen, watchVideoPanel, PauseScreen, collectAnim, failedScreen,
      loadingPanel, objectivesPanel, notEnough, cleared1, cleared2, errorPanel;
  std::vector<engine::Placement> playerPositions;  // by objective number
  std::vector<engine::Placement> clownPositions;   // by objective number (position only)
  Object clown, player;
  Object car, carDoor, spareWheel, pliers, doorGlass;
  std::vector<Object> objectives;  // one group per objective number
  int32_t RewardLevel = 10;        // gems per displayed objective number
  int32_t level = 0;               // objective number, 0..9
  int32_t diamondsCollected = 0;
  std::vector<TextRef> objectiveNo;
  std::vector<TextRef> gems;
  std::vector<TextRef> diamnonds;  // the first one also holds the diamonds at the start of play
  engine::Ref<engine::ui::Image> loadingImg;
  std::shared_ptr<engine::scene::SceneLoad> loading;
  TextRef objectivesText;
  TextRef gemsEarned, diamondsEarned, gemsEarned2, diamondsEarned2;
  TextRef hintText;
  TextRef errorText;
  std::vector<std::string> initialObjectives;  // objective description per number
  std::vector<std::string> loadingHints;       // tips for the loading screen
  int32_t level1 = 1;                          // displayed number
  bool first = false;
  // What the pending rewarded ad pays: 0 second chance, 1 doubled reward, 2
  // footsteps guide; kNoReward when nothing was asked for or it was paid.
  static constexpr int32_t kNoReward = -1;
  int32_t rewardType = kNoReward;
  bool failedOnce = false;
  engine::Ref<engine::audio::AudioSource> music, sounds, levelComplete;
  engine::AssetRef<engine::audio::AudioClip> alert, hint, success;
  TextRef moreSoon;
  TextRef loadingText;
  engine::Ref<engine::ui::Button> footStepButton;
  TextRef footStepTimer;
  int32_t footStepDuration = 20, footStepTotalTime = 20;
  Object loadingAd;
  Object cellPhone;
  Object vfxParticals;
  engine::Ref<engine::ui::Button> footStepBtn, footStepBtn1;

  // The developer switch --no-clown: set-up takes the clown out of the play.
  static inline bool withoutClown = false;

  // Callbacks: set-up when the scene is loaded, beginning of play, frame tick, focus.
  void onSceneLoaded() override;
  void start() override;
  void update() override;
  void onApplicationFocus(bool focused) override;

  // Screens and controls.
  void Pausebutton();
  void Resumebutton();
  void Restart();
  void Menubutton();
  void NextLevel();
  void Next();
  void RateUs();
  void showObjectives(int i);
  void startGame();
  void begin();
  void showHint(int i);
  void hideHint();

  // Ads at fixed points (waits in real time: they run while paused).
  void ShowAd(int adType);
  void showIntAdf();
  void hideRectBanner();
  engine::Routine IEShowAd(uint8_t adType);
  engine::Routine showIntAd();
  engine::Routine showRectBanner();

  // Outcome.
  void clearAfterDelay();
  void cleared();
  void failed();
  void collect();
  void rewardAd(int i);
  void reward();
  void secondChance();
  void secondChanceDiamonds();
  void VFXParticals();

  // The footsteps guide's buttons and offer panel (gameplay_footsteps.cpp).
  void EnableFootSteps();
  void disableFootSteps();
  void NewFootStepsBtnEnable();
  void footsTepPanelShow();
  void footsTepPanelHide();
  engine::Routine footStepTime();

  // How the play stands: playing, or ended on the cleared or the failure screen.
  enum class Outcome : uint8_t { Playing, Cleared, Failed };
  Outcome outcome() const { return mOutcome; }
  // The diamonds the clown's give-ups paid in this play so far.
  int diamondsEarnedInPlay();

  static void bind(engine::ClassBuilder<gameplay>& b);

 private:
  void setUp();
  void pickTip();
  void play(const engine::AssetRef<engine::audio::AudioClip>& clip);
  void loadLevel(int buildIndex);
  void setPhoneVolume(float volume);
  void showBalances();
  // Outcome helpers (gameplay_outcome.cpp).
  void beginOutcomeTracking();
  void backToPlay();
  static void bindFootSteps(engine::ClassBuilder<gameplay>& b);

  Outcome mOutcome = Outcome::Playing;
  bool mDoubled = false;
  int32_t mDiamondsAtStart = 0;  // the stored balance when play began
  int32_t mDiamondsSpent = 0;    // spent in this play (second chances)
  bool mMusicHeld = false;       // paused by the pause screen or a failure
  float mFieldOfView = 0;        // the player camera's, before a capture widened it
};

}  // namespace game
