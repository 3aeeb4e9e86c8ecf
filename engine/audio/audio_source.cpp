/*
 * Runs a source's playback as voices: one main voice for the clip and a list of one-shots. Play
 * calls only set up voices; advance() moves them on by pitch-scaled time and drops those that end.
 * mSystem is set from enabling until disabling or destruction, and canPlay() uses it as the test
 * for being able to play. Pausing holds the main voice and the one-shots together.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"

namespace engine::audio {

namespace {
constexpr float kMinPitch = 1.0f / 64, kMaxPitch = 8;
constexpr float kMaxGain = 4;  // one-shots may be played louder than 1 (volumeScale)
}  // namespace

void AudioSource::bind(ClassBuilder<AudioSource>& b) {
  registerEnum<RolloffMode>("RolloffMode",
                            {{"Logarithmic", static_cast<int64_t>(RolloffMode::Logarithmic)},
                             {"Linear", static_cast<int64_t>(RolloffMode::Linear)}});
  registerEnum<AudioGroup>("AudioGroup", {{"Effects", static_cast<int64_t>(AudioGroup::Effects)},
                                          {"Music", static_cast<int64_t>(AudioGroup::Music)}});
  // The clip is bound through its setter, so a change made this way also resets the main voice.
  b.property("clip", &AudioSource::clip, &AudioSource::setClip)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("loop", &AudioSource::loop)
      .field("mute", &AudioSource::mute)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("spatialBlend", &AudioSource::spatialBlend)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance)
      .field("rolloffMode", &AudioSource::rolloffMode)
      .field("rolloff", &AudioSource::rolloff)
      .field("priority", &AudioSource::priority)
      .field("pauseWithGame", &AudioSource::pauseWithGame)
      .field("group", &AudioSource::group)
      .field("caption", &AudioSource::caption);
  b.method("play", &AudioSource::play)
      .method("stop", &AudioSource::stop)
      .method("pause", &AudioSource::pause)
      .method("unPause", &AudioSource::unPause);
}
GH_REGISTER_COMPONENT(AudioSource);

void AudioSource::setClip(AssetRef<AudioClip> clip) {
  // Setting the same clip again leaves it playing. A different one ends only the main voice;
  // one-shots carry on.
  if (clip == mClip) return;
  mClip = std::move(clip);
  mMain = {};
}

bool AudioSource::canPlay(const char* what) {
  if (destroyPending()) return false;  // a destroyed source plays nothing
  if (!mSystem) {
    if (!mWarnedDisabled) {
      mWarnedDisabled = true;
      logDebug(
          fmt::format("{}: AudioSource.{} ignored: the source is disabled or its object inactive",
                      object().path(), what));
    }
    return false;
  }
  return true;
}

void AudioSource::play() {
  if (!canPlay("play") || !mClip) return;
  mMain = {};
  mMain.id = nextVoiceId();
  mMain.clip = mClip;
  mMain.take = nextTake(*mClip);
  // The flag is shared, so restarting the clip also lets paused one-shots go on.
  mPaused = false;
}

void AudioSource::stop() { stopAll(); }

void AudioSource::stopAll() {
  mMain = {};
  mOneShots.clear();
  mPaused = false;
}

void AudioSource::pause() {
  // Pausing an idle source has no effect, so a one-shot started afterwards is not held.
  if (mMain.active() || !mOneShots.empty()) mPaused = true;
}

void AudioSource::unPause() { mPaused = false; }

void AudioSource::playOneShot(const AssetRef<AudioClip>& clip, float volumeScale) {
  // Unlike play(), this leaves mPaused alone: a one-shot added to a paused source waits for
  // unPause().
  if (!canPlay("playOneShot") || !clip) return;
  Voice& v = mOneShots.emplace_back();
  v.id = nextVoiceId();
  v.clip = clip;
  v.take = nextTake(*clip);
  v.volumeScale = std::isfinite(volumeScale) ? std::clamp(volumeScale, 0.0f, kMaxGain) : 1.0f;
}

bool AudioSource::isPlaying() const { return !mPaused && (mMain.active() || !mOneShots.empty()); }

bool AudioSource::isVirtual() const {
  // A source counts as virtual only when none of its voices is mixed; one mixed one-shot is enough
  // to make it false.
  if (!isPlaying()) return false;
  if (mMain.active() && mMain.mixed) return false;
  return std::none_of(mOneShots.begin(), mOneShots.end(), [](const Voice& v) { return v.mixed; });
}

SpatialSettings AudioSource::spatial() const {
  return {spatialBlend, minDistance, maxDistance, rolloffMode, rolloff};
}

uint32_t AudioSource::nextTake(const AudioClip& clip) {
  // A different take from the last one, drawn from the source's own sequence
  // (the same run gives the same takes).
  const auto n = static_cast<uint32_t>(clip.takeCount());
  if (n <= 1) return 0;
  // The step wraps modulo 2^32, and the pick uses the upper bits because the low bits of such a
  // generator repeat quickly.
  mTakeState = mTakeState * 1664525u + 1013904223u;
  const uint32_t pick = (mTakeState >> 16) % (n - 1);
  // Drawing from n - 1 values and stepping over the last take rules out a repeat. With 3 takes and
  // last take 1, a pick of 0 stays 0 and 1 becomes 2. A last take left by a clip with more takes
  // is harmless, since the pick is then used as it is.
  mLastTake = pick >= mLastTake ? pick + 1 : pick;
  return mLastTake;
}

// The public field is left as set; the corrected value is worked out on each call, and the warning
// is given once per source.
float AudioSource::effectivePitch() {
  if (std::isfinite(pitch) && pitch >= kMinPitch && pitch <= kMaxPitch) return pitch;
  if (!mWarnedPitch) {
    mWarnedPitch = true;
    warnf("{}: AudioSource pitch {} is outside {} to {}; clamped", object().path(), pitch,
          kMinPitch, kMaxPitch);
  }
  return std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
}

float AudioSource::effectiveVolume() {
  if (std::isfinite(volume) && volume >= 0 && volume <= 1) return volume;
  if (!mWarnedVolume) {
    mWarnedVolume = true;
    warnf("{}: AudioSource volume {} is outside 0 to 1; clamped", object().path(), volume);
  }
  // A volume that is not finite falls back to silence, whereas such a pitch falls back to normal
  // speed.
  return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void AudioSource::advance(double realDt, bool gamePaused) {
  // Updated before the early return, so the flag is current even while the source is paused.
  mHeldByGame = pauseWithGame && gamePaused;
  if (mPaused || mHeldByGame) return;
  // Voices move in clip seconds: a frame of 0.016 s at pitch 2 advances them by 0.032 s.
  const double step = realDt * effectivePitch();
  if (mMain.active() && !mMain.advance(step, loop)) mMain = {};
  // One-shots are advanced with looping off, so they end even when the source's loop is set.
  std::erase_if(mOneShots, [step](Voice& v) { return !v.advance(step, false); });
}

void AudioSource::onEnable() {
  mSystem = &scene().system<AudioSystem>();
  mSystem->add(*this);
  // Has to follow the mSystem assignment, or canPlay() would refuse the call.
  if (playOnAwake && mClip) play();
}

void AudioSource::onDisable() {
  stopAll();
  if (mSystem) mSystem->remove(*this);
  mSystem = nullptr;
}

void AudioSource::onDestroy() {
  stopAll();
  if (mSystem) mSystem->remove(*this);
  // Clearing the pointer here and in onDisable() means that whichever runs second does not remove
  // the source again.
  mSystem = nullptr;
}

void playClipAtPoint(Scene& scene, const AssetRef<AudioClip>& clip, const Vec3& position,
                     float volume) {
  if (!clip) return;
  scene.system<AudioSystem>().playAtPoint(clip, position, volume);
}

}  // namespace engine::audio
