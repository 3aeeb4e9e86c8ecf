// failTimer: the countdown of the failure screen's second-chance offer. Each
// time the screen comes up it starts again from its starting `time`: the
// offer (`adPannel`) shows the seconds left, one a second of real time (the
// game is paused), and when they have run out the plain failure panel
// (`failedPannel`) takes its place. `ring`, when set, drains with the time.
// While a full-screen ad covers the screen the countdown waits.
#pragma once

#include "engine/core/core.hpp"

namespace engine::ui {
class Text;
class Image;
}  // namespace engine::ui
namespace engine::audio {
class AudioSource;
class AudioClip;
}  // namespace engine::audio

namespace game {

class failTimer : public engine::Behaviour {
 public:
  engine::Ref<engine::ui::Text> timer;  // "5 sec"
  engine::Ref<engine::SceneObject> adPannel, failedPannel;
  int32_t time = 5;  // seconds left; the scene sets where it starts
  int32_t type = 0;
  engine::Ref<engine::ui::Image> ring;
  // A tick each second and a sting when the offer runs out (both optional).
  engine::Ref<engine::audio::AudioSource> sounds;
  engine::AssetRef<engine::audio::AudioClip> tick, timeUp;

  void awake() override;
  void onEnable() override;
  void update() override;
  engine::Routine countdown();

  static void bind(engine::ClassBuilder<failTimer>& b);

 private:
  void show();
  int32_t mStart = 5;
  double mSecondStarted = 0;  // real time the current second began
  bool mRunning = false;
};

}  // namespace game
