// AudioSource: a component that plays clips from its object's position.
//
//   auto& src = obj.addComponent<audio::AudioSource>();
//   src.setClip(doorCreak);  src.spatialBlend = 1;  src.play();
//   src.playOneShot(thud);   // over whatever the source is playing
//
// Playback runs in game time, so it behaves the same with or without a sound
// card: `isPlaying()` is true for the clip's length / pitch, loops loop, a
// paused source holds. By default a source keeps playing while the game is
// paused (time scale 0) — menu music, interface sounds; set `pauseWithGame`
// for sounds of the level that must hold with it. A disabled source (or one on
// an inactive object) is silent: disabling stops it, play() does nothing, and
// enabling a `playOnAwake` source starts it again.
//
// Stereo clips (music) are heard with the source's gain but not panned; give
// positional sounds mono clips.
//
// Main thread only. The scene's AudioSystem advances and places the voices at
// frame step 6; the AudioDevice mixes them.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/voice.hpp"
#include "engine/core/component.hpp"
#include "engine/core/registry.hpp"

namespace engine {
class Scene;
}

namespace engine::audio {

class AudioSystem;

class AudioSource : public Component {
 public:
  // Settings (scene fields) ---------------------------------------------------
  bool playOnAwake = true;  // play the clip when the source becomes active and enabled
  bool loop = false;
  bool mute = false;        // plays on, heard at gain 0
  float volume = 1;         // 0..1
  float pitch = 1;          // playback rate, 1/64 .. 8 (also the time it takes)
  float spatialBlend = 0;   // 0: 2D (interface, music) .. 1: 3D (heard from the object)
  float minDistance = 1;    // metres of full loudness
  float maxDistance = 500;  // logarithmic: stops falling here; linear: silent here
  RolloffMode rolloffMode = RolloffMode::Logarithmic;
  float rolloff = 1;           // logarithmic rolloff factor
  int priority = 128;          // 0 most important .. 256; decides who is mixed when too many play
  bool pauseWithGame = false;  // hold while the time scale is 0
  AudioGroup group = AudioGroup::Effects;  // which of the player's volumes applies
  std::string caption;  // shown while heard (captions on); empty: the clip's caption

  // The clip of play(). Changing it while playing stops the old clip.
  const AssetRef<AudioClip>& clip() const { return mClip; }
  void setClip(AssetRef<AudioClip> clip);

  // Playback --------------------------------------------------------------------
  void play();     // (re)starts the clip from the beginning
  void stop();     // the clip and every one-shot
  void pause();    // holds the clip and one-shots where they are
  void unPause();  // goes on from there
  // Plays `clip` once over what the source plays, with the source's position,
  // pitch and volume x volumeScale. Does not touch clip().
  void playOneShot(const AssetRef<AudioClip>& clip, float volumeScale = 1);

  // The clip or a one-shot is playing (held by the game's pause counts as
  // playing; pause() does not).
  bool isPlaying() const;
  bool isPaused() const { return mPaused; }
  // Seconds into the clip (0 when stopped).
  double time() const { return mMain.active() ? mMain.position : 0; }

  // What the listener hears of the clip this frame: volume x distance
  // attenuation (0 when stopped or muted). Updated at frame step 6.
  float gain() const { return mMain.active() ? mMain.gain : 0; }
  // Playing but given no mixer channel this frame (too many sounds at once,
  // inaudible, or no AudioDevice in the runtime); it keeps its place and is
  // heard again when a channel frees.
  bool isVirtual() const;
  // One-shots playing now.
  size_t oneShotCount() const { return mOneShots.size(); }

  SpatialSettings spatial() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  static void bind(ClassBuilder<AudioSource>& b);

 private:
  friend class AudioSystem;
  bool canPlay(const char* what);
  void stopAll();
  float effectivePitch();
  float effectiveVolume();
  uint32_t nextTake(const AudioClip& clip);
  // Frame step 6 (AudioSystem): advance, place, hand voices to the device.
  void advance(double realDt, bool gamePaused);

  AssetRef<AudioClip> mClip;
  Voice mMain;
  std::vector<Voice> mOneShots;
  AudioSystem* mSystem = nullptr;
  bool mPaused = false;
  bool mHeldByGame = false;
  uint32_t mTakeState = 0x9e3779b9u, mLastTake = 0;
  uint64_t mUpdatedFrame = ~uint64_t{0};  // clock frame of the last advance
  bool mWarnedPitch = false, mWarnedVolume = false, mWarnedDisabled = false;
};

// Plays `clip` once at a world position (a 3D sound, logarithmic rolloff from
// 1 m), owned by the scene: it goes on playing if the object that asked for it
// is destroyed, and ends with the scene.
void playClipAtPoint(Scene& scene, const AssetRef<AudioClip>& clip, const Vec3& position,
                     float volume = 1);

}  // namespace engine::audio
