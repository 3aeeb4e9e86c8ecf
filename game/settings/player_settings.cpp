/*
 * Keeps the player's choices in members and mirrors them in the settings store as integers. The
 * constructor loads them; a setter changes its member and calls save, which writes the whole set,
 * raises the version and applies the values to audio and window. Touch placements take another
 * path: they are not cached, so touch reads the store each time and setTouch writes it without
 * save. Window changes come back through followWindow, which playerSettings connects to the
 * display.
 */
#include "game/settings/player_settings.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/audio/audio_device.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/services/display.hpp"
#include "engine/store/settings_store.hpp"

namespace game {

using namespace engine;

namespace {
constexpr std::string_view kSaved = "settings.saved";
constexpr std::string_view kMaster = "settings.masterVolume";
constexpr std::string_view kMusic = "settings.musicVolume";
constexpr std::string_view kEffects = "settings.effectsVolume";
constexpr std::string_view kSensitivity = "settings.lookSensitivity";
constexpr std::string_view kInvert = "settings.invertLook";
constexpr std::string_view kCaptions = "settings.captions";
constexpr std::string_view kFullscreen = "settings.fullscreen";
constexpr std::string_view kCustomLayout = "touch.custom";

// Rounds to the nearest whole percent, since a bare cast would cut a product just under a whole
// number down by one; 0.8 becomes 80.
int32_t percent(float v) { return static_cast<int32_t>(std::lround(v * 100)); }

std::string touchKey(std::string_view control, std::string_view part) {
  return "touch." + std::string(control) + "." + std::string(part);
}
}  // namespace

PlayerSettings::PlayerSettings(store::SettingsStore& store, Context* ctx)
    : mStore(store), mCtx(ctx) {
  if (mStore.getInt(kSaved) != 1) return;  // never saved: the defaults
  mMaster = readPercent(kMaster, 0, 1);
  mMusic = readPercent(kMusic, 0, 1);
  mEffects = readPercent(kEffects, 0, 1);
  mSensitivity = readPercent(kSensitivity, kMinSensitivity, kMaxSensitivity);
  mInvert = readSwitch(kInvert);
  mCaptions = readSwitch(kCaptions);
  mFullscreen = readSwitch(kFullscreen);
}

float PlayerSettings::readPercent(std::string_view key, float lo, float hi) const {
  // The range check works on the fraction: a stored 150 for a volume becomes 1.5, is clamped to 1
  // and logged as 100. The store keeps its 150 until the next save.
  float v = static_cast<float>(mStore.getInt(key)) / 100;
  if (v < lo || v > hi) {
    float c = std::clamp(v, lo, hi);
    warnf("Setting \"{}\" = {} is outside {} to {}; {} is used", key, mStore.getInt(key),
          percent(lo), percent(hi), percent(c));
    return c;
  }
  return v;
}

bool PlayerSettings::readSwitch(std::string_view key) const {
  int32_t v = mStore.getInt(key);
  if (v != 0 && v != 1) warnf("Setting \"{}\" = {} is not 0 or 1; taken as on", key, v);
  return v != 0;
}

bool PlayerSettings::accept(float& v, float lo, float hi, std::string_view what) {
  // Tested first because NaN compares false with both limits and would pass the range check below.
  if (!std::isfinite(v)) {
    warnf("A {} of {} is not a number; the setting stays as it was", what, v);
    return false;
  }
  if (v < lo || v > hi) {
    float c = std::clamp(v, lo, hi);
    warnf("A {} of {} is outside {} to {}; {} is used", what, v, lo, hi, c);
    // v is the caller's variable, so the setter goes on to store the clamped value: 1.5 for a
    // volume comes back as 1, with true.
    v = c;
  }
  return true;
}

void PlayerSettings::save() {
  mStore.setInt(kMaster, percent(mMaster));
  mStore.setInt(kMusic, percent(mMusic));
  mStore.setInt(kEffects, percent(mEffects));
  mStore.setInt(kSensitivity, percent(mSensitivity));
  mStore.setInt(kInvert, mInvert ? 1 : 0);
  mStore.setInt(kCaptions, mCaptions ? 1 : 0);
  mStore.setInt(kFullscreen, mFullscreen ? 1 : 0);
  // Must come before apply, which leaves the window alone until this flag is 1. Every member is
  // written above because the next start reads them all once the flag is set.
  mStore.setInt(kSaved, 1);
  ++mVersion;
  if (mCtx) apply(*mCtx);
}

void PlayerSettings::setMasterVolume(float v) {
  // The comma joins both steps under the if, so a refused value neither changes the member nor
  // saves.
  if (accept(v, 0, 1, "master volume")) mMaster = v, save();
}
void PlayerSettings::setMusicVolume(float v) {
  if (accept(v, 0, 1, "music volume")) mMusic = v, save();
}
void PlayerSettings::setEffectsVolume(float v) {
  if (accept(v, 0, 1, "effects volume")) mEffects = v, save();
}
void PlayerSettings::setLookSensitivity(float v) {
  if (accept(v, kMinSensitivity, kMaxSensitivity, "look sensitivity")) mSensitivity = v, save();
}
void PlayerSettings::setInvertLook(bool on) { mInvert = on, save(); }
void PlayerSettings::setCaptions(bool on) { mCaptions = on, save(); }
void PlayerSettings::setFullscreen(bool on) { mFullscreen = on, save(); }

TouchPlacement PlayerSettings::touch(std::string_view control) const {
  TouchPlacement p;
  auto offset = [&](std::string_view part) {
    float v = static_cast<float>(mStore.getInt(touchKey(control, part)));
    return std::clamp(v, -kMaxControlOffset, kMaxControlOffset);
  };
  p.offset = {offset("x"), offset("y")};
  int32_t size = mStore.getInt(touchKey(control, "size"));
  // Size is stored as a change from 1: 25 gives 1.25, 0 gives the untouched size, and -80 gives
  // 0.2, which is raised to 0.5.
  p.size = std::clamp(1 + static_cast<float>(size) / 100, kMinControlSize, kMaxControlSize);
  return p;
}

void PlayerSettings::setTouch(std::string_view control, TouchPlacement p) {
  if (!isFinite(p.offset) || !std::isfinite(p.size)) {
    warnf("Touch control \"{}\": a place that is not a number is refused", control);
    return;
  }
  p.offset = glm::clamp(p.offset, Vec2(-kMaxControlOffset), Vec2(kMaxControlOffset));
  p.size = std::clamp(p.size, kMinControlSize, kMaxControlSize);
  mStore.setInt(touchKey(control, "x"), static_cast<int32_t>(std::lround(p.offset.x)));
  mStore.setInt(touchKey(control, "y"), static_cast<int32_t>(std::lround(p.offset.y)));
  mStore.setInt(touchKey(control, "size"), percent(p.size - 1));
  mStore.setInt(kCustomLayout, 1);
  // Raised here because save is not called on this path; nothing is applied either, so the
  // controls move when their placements are next read.
  ++mVersion;
}

void PlayerSettings::resetTouchLayout(const std::vector<std::string>& controls) {
  for (const std::string& c : controls)
    for (std::string_view part : {"x", "y", "size"}) mStore.setInt(touchKey(c, part), 0);
  mStore.setInt(kCustomLayout, 0);
  ++mVersion;
}

bool PlayerSettings::customTouchLayout() const { return mStore.getInt(kCustomLayout) == 1; }

void PlayerSettings::apply(Context& ctx) const {
  if (auto* audio = ctx.services.get<audio::AudioDevice>()) {
    audio->setMasterVolume(mMaster);
    audio->setGroupVolume(audio::AudioGroup::Music, mMusic);
    audio->setGroupVolume(audio::AudioGroup::Effects, mEffects);
    audio->setCaptionsEnabled(mCaptions);
  }
  // The window is left as it is until the player has chosen.
  if (auto* display = ctx.services.get<services::Display>(); display && mStore.getInt(kSaved) == 1)
    display->setFullscreen(mFullscreen);
}

void PlayerSettings::followWindow(bool fullscreen) {
  // Equal modes end here, so a report of the mode that save has just applied does not start
  // another save.
  if (mOwnRequest || fullscreen == mFullscreen) return;
  mFullscreen = fullscreen;
  save();
}

void PlayerSettings::fullscreenForThisRun() {
  if (!mCtx) return;
  if (auto* display = mCtx->services.get<services::Display>()) {
    // While this flag is up followWindow ignores the display's report, so the forced mode does not
    // become the stored choice.
    mOwnRequest = true;
    display->setFullscreen(true);
    mOwnRequest = false;
  }
}

PlayerSettings& playerSettings(Context& ctx) {
  if (auto* s = ctx.services.get<PlayerSettings>()) return *s;
  auto made = std::make_shared<PlayerSettings>(ctx.services.require<store::SettingsStore>(), &ctx);
  ctx.services.provide<PlayerSettings>(made);
  // The callback holds a weak pointer, so it neither keeps the settings alive nor touches them
  // after they are gone.
  if (auto* display = ctx.services.get<services::Display>())
    display->onChange([weak = std::weak_ptr<PlayerSettings>(made)](bool on) {
      if (auto s = weak.lock()) s->followWindow(on);
    });
  made->apply(ctx);
  return *made;
}

}  // namespace game
