// PlayerSettings: the player's own choices — master, music and effects
// volume, look sensitivity and inverted look, captions, full screen, and
// where the touch controls sit — kept in the settings store under keys of
// their own ("settings.*", "touch.*") and applied to the engine the moment
// they change. One per run, a service of the runtime made on first use
// (playerSettings()); every reader asks it, so a change reaches the game at
// once.
//
// Stored as integers: volumes in percent, sensitivity in percent of the
// standard speed, switches 0/1, touch controls as offsets from their place
// in canvas units and a size change in percent. Until the panel first saves
// ("settings.saved" is 0) the defaults apply; a stored value out of range is
// clamped with one log line, and a value handed in that is not a number is
// refused with one.
//
// Threading: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {
struct Context;
}
namespace engine::store {
class SettingsStore;
}

namespace game {

// Where one touch control sits, relative to its place in the layout.
struct TouchPlacement {
  engine::Vec2 offset{0};  // canvas units from its place
  float size = 1;          // times its size
  friend bool operator==(const TouchPlacement&, const TouchPlacement&) = default;
};

class PlayerSettings {
 public:
  static constexpr float kMinSensitivity = 0.2f, kMaxSensitivity = 3.0f;
  static constexpr float kMinControlSize = 0.5f, kMaxControlSize = 2.0f;
  static constexpr float kMaxControlOffset = 2000;  // canvas units

  // `ctx`: where changes are applied as they are made (none: stored only).
  explicit PlayerSettings(engine::store::SettingsStore& store, engine::Context* ctx = nullptr);

  float masterVolume() const { return mMaster; }  // 0..1
  float musicVolume() const { return mMusic; }
  float effectsVolume() const { return mEffects; }
  float lookSensitivity() const { return mSensitivity; }  // times the standard speed
  bool invertLook() const { return mInvert; }
  bool captions() const { return mCaptions; }
  bool fullscreen() const { return mFullscreen; }

  // Each stores at once. Out of range: clamped (one log line); not a number: refused.
  void setMasterVolume(float v);
  void setMusicVolume(float v);
  void setEffectsVolume(float v);
  void setLookSensitivity(float v);
  void setInvertLook(bool on);
  void setCaptions(bool on);
  void setFullscreen(bool on);

  // Touch controls by the name of their object in the HUD ("Joystick").
  TouchPlacement touch(std::string_view control) const;
  void setTouch(std::string_view control, TouchPlacement placement);
  // Every control back to its place and size.
  void resetTouchLayout(const std::vector<std::string>& controls);
  bool customTouchLayout() const;

  // Grows on every change: a reader that keeps a copy compares it.
  uint32_t version() const { return mVersion; }

  // Hands the volumes, captions and window mode to the engine's services.
  void apply(engine::Context& ctx) const;

  // The window changed mode by other means (the F11 key): the choice follows.
  void followWindow(bool fullscreen);
  // Full screen for this run only (the --fullscreen switch): not stored.
  void fullscreenForThisRun();

 private:
  float readPercent(std::string_view key, float lo, float hi) const;
  bool readSwitch(std::string_view key) const;
  void save();
  bool accept(float& v, float lo, float hi, std::string_view what);

  engine::store::SettingsStore& mStore;
  engine::Context* mCtx;
  float mMaster = 1, mMusic = 0.8f, mEffects = 1, mSensitivity = 1;
  bool mInvert = false, mCaptions = false, mFullscreen = false;
  bool mOwnRequest = false;  // the window's change is one this run asked for
  uint32_t mVersion = 1;
};

// The run's settings (made from the settings store on first use, and applied).
PlayerSettings& playerSettings(engine::Context& ctx);

}  // namespace game
