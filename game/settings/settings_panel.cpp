/*
 * Connects the widgets of the settings screen to the shared PlayerSettings and keeps no settings
 * of its own. open copies the current values into the widgets before showing the panel; after that
 * each change handler reads its widget and passes the value to the matching setter, and the slider
 * handlers also rewrite the labels. Sliders work in percent and PlayerSettings in fractions, so
 * values are multiplied by 100 on the way in and divided by 100 on the way out.
 */
#include "game/settings/settings_panel.hpp"

#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "game/services.hpp"
#include "game/settings/player_settings.hpp"

namespace game {

using namespace engine;

namespace {
// An unset slider yields the fallback, given on the slider's scale; callers pass the setting's
// default, such as 80 for the music volume of 0.8.
float valueOf(const Ref<ui::Slider>& s, float fallback) { return s ? s->value() : fallback; }

std::string percent(float v) { return std::to_string(std::lround(v * 100)) + "%"; }

std::string times(float v) {
  // Working in whole tenths lets rounding carry into the units: 1.25 rounds to 13 tenths and
  // prints 1.3x, 1.96 rounds to 20 and prints 2.0x.
  long tenths = std::lround(v * 10);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "x";
}
}  // namespace

void SettingsPanel::open() {
  const PlayerSettings& s = playerSettings(ctx());
  // The widgets take the stored values quietly: nothing is stored back.
  if (master) master->setValue(s.masterVolume() * 100, false);
  if (music) music->setValue(s.musicVolume() * 100, false);
  if (effects) effects->setValue(s.effectsVolume() * 100, false);
  if (sensitivity) sensitivity->setValue(s.lookSensitivity() * 100, false);
  if (invertLook) invertLook->setIsOn(s.invertLook(), false);
  if (captions) captions->setIsOn(s.captions(), false);
  if (fullscreen) fullscreen->setIsOn(s.fullscreen(), false);
  showValues();
  play();
  showPanel(panel, true);
}

void SettingsPanel::close() {
  play();
  showPanel(panel, false);
}

void SettingsPanel::showValues() {
  // Labels come from the settings and not from the sliders, so after a clamped or refused value
  // they show what is in force.
  const PlayerSettings& s = playerSettings(ctx());
  setText(masterValue, percent(s.masterVolume()));
  setText(musicValue, percent(s.musicVolume()));
  setText(effectsValue, percent(s.effectsVolume()));
  setText(sensitivityValue, times(s.lookSensitivity()));
}

void SettingsPanel::play() {
  if (sfx && click) sfx->playOneShot(click);
}

void SettingsPanel::masterChanged() {
  playerSettings(ctx()).setMasterVolume(valueOf(master, 100) / 100);
  showValues();
}

void SettingsPanel::musicChanged() {
  playerSettings(ctx()).setMusicVolume(valueOf(music, 80) / 100);
  showValues();
}

void SettingsPanel::effectsChanged() {
  playerSettings(ctx()).setEffectsVolume(valueOf(effects, 100) / 100);
  showValues();
}

void SettingsPanel::sensitivityChanged() {
  playerSettings(ctx()).setLookSensitivity(valueOf(sensitivity, 100) / 100);
  showValues();
}

void SettingsPanel::invertChanged() {
  // An unset toggle stores nothing, though play still runs.
  if (invertLook) playerSettings(ctx()).setInvertLook(invertLook->isOn);
  play();
}

void SettingsPanel::captionsChanged() {
  if (captions) playerSettings(ctx()).setCaptions(captions->isOn);
  play();
}

void SettingsPanel::fullscreenChanged() {
  if (fullscreen) playerSettings(ctx()).setFullscreen(fullscreen->isOn);
  play();
}

void SettingsPanel::update() {
  // The test goes through the hierarchy, so nothing is compared while the panel or a parent of it
  // is inactive.
  if (!fullscreen || !panel || !panel->activeInHierarchy()) return;
  const bool on = playerSettings(ctx()).fullscreen();
  // Passing false keeps the toggle quiet, so following the window is not taken for a new choice by
  // the player.
  if (fullscreen->isOn != on) fullscreen->setIsOn(on, false);
}

// The strings are the registered names and stand apart from the C++ members, so renaming a member
// does not rename its entry here.
void SettingsPanel::bind(ClassBuilder<SettingsPanel>& b) {
  b.field("panel", &SettingsPanel::panel)
      .field("master", &SettingsPanel::master)
      .field("music", &SettingsPanel::music)
      .field("effects", &SettingsPanel::effects)
      .field("sensitivity", &SettingsPanel::sensitivity)
      .field("masterValue", &SettingsPanel::masterValue)
      .field("musicValue", &SettingsPanel::musicValue)
      .field("effectsValue", &SettingsPanel::effectsValue)
      .field("sensitivityValue", &SettingsPanel::sensitivityValue)
      .field("invertLook", &SettingsPanel::invertLook)
      .field("captions", &SettingsPanel::captions)
      .field("fullscreen", &SettingsPanel::fullscreen)
      .field("sfx", &SettingsPanel::sfx)
      .field("click", &SettingsPanel::click);
  b.method("open", &SettingsPanel::open)
      .method("close", &SettingsPanel::close)
      .method("masterChanged", &SettingsPanel::masterChanged)
      .method("musicChanged", &SettingsPanel::musicChanged)
      .method("effectsChanged", &SettingsPanel::effectsChanged)
      .method("sensitivityChanged", &SettingsPanel::sensitivityChanged)
      .method("invertChanged", &SettingsPanel::invertChanged)
      .method("captionsChanged", &SettingsPanel::captionsChanged)
      .method("fullscreenChanged", &SettingsPanel::fullscreenChanged);
}
GH_REGISTER_COMPONENT(SettingsPanel);

}  // namespace game
