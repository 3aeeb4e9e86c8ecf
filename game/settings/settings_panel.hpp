// SettingsPanel: the settings screen of the menu and of the pause screen —
// master, music and effects volume, look sensitivity, inverted look,
// captions, full screen, and the way to the touch-layout editor. Every change
// is stored and takes effect at once (PlayerSettings); opening the panel
// shows what is stored.
#pragma once

#include "engine/core/core.hpp"

namespace engine::ui {
class Slider;
class Toggle;
class Text;
}  // namespace engine::ui
namespace engine::audio {
class AudioSource;
class AudioClip;
}  // namespace engine::audio

namespace game {

class SettingsPanel : public engine::Behaviour {
 public:
  using SliderRef = engine::Ref<engine::ui::Slider>;
  using ToggleRef = engine::Ref<engine::ui::Toggle>;
  using TextRef = engine::Ref<engine::ui::Text>;

  engine::Ref<engine::SceneObject> panel;         // the screen itself, hidden until opened
  SliderRef master, music, effects, sensitivity;  // volumes 0..100, sensitivity 20..300
  TextRef masterValue, musicValue, effectsValue, sensitivityValue;
  ToggleRef invertLook, captions, fullscreen;
  engine::Ref<engine::audio::AudioSource> sfx;
  engine::AssetRef<engine::audio::AudioClip> click;

  void open();
  void close();
  void masterChanged();
  void musicChanged();
  void effectsChanged();
  void sensitivityChanged();
  void invertChanged();
  void captionsChanged();
  void fullscreenChanged();
  // The window may change mode under the panel (F11): its toggle follows.
  void update() override;

  static void bind(engine::ClassBuilder<SettingsPanel>& b);

 private:
  void showValues();
  void play();
};

}  // namespace game
