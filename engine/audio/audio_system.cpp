/*
 * Keeps one scene's playing sounds up to date and hands them on for mixing. Sources and listeners
 * register themselves here as raw pointers, while one-shots at points are owned by value. Each
 * frame preRender first copies the group volumes, then passes on objects that have moved to
 * another scene, picks the listener, and advances and places every voice. collect then lists those
 * voices as pointers into the same storage, so it relies on gains that preRender has already
 * written.
 */
#include "engine/audio/audio_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_device.hpp"
#include "engine/core/log.hpp"

namespace engine::audio {

namespace {
constexpr float kMaxGain = 4;

// Gain after distance and volume, kept within 0 to kMaxGain: a spatial gain of 0.5 at volume 10
// gives 5, cut to 4. NaN would pass through clamp unchanged, so non-finite results become silence
// first.
float placedGain(const SpatialSettings& s, const Vec3& relative, float volume) {
  const float g = spatialGain(s, glm::length(relative)) * volume;
  return std::isfinite(g) ? std::clamp(g, 0.0f, kMaxGain) : 0.0f;
}
}  // namespace

// The modulo keeps an out-of-range enum value inside the array.
float AudioSystem::groupVolume(AudioGroup group) const {
  return mGroupVolumes[static_cast<size_t>(group) % kAudioGroupCount];
}

SpatialSettings pointSpatialSettings() { return {1, 1, 500, RolloffMode::Logarithmic, 1}; }

AudioSystem::AudioSystem(Scene& scene) : SceneSystem(scene) {}

AudioSystem::~AudioSystem() {
  // The scene's own sources and listeners were torn down before its systems;
  // any still listed were moved to another scene (kept across loads) this
  // frame: hand them over.
  for (AudioSource* s : mSources) {
    // A source still in this scene gets a null system, so it keeps no pointer to the one being
    // destroyed.
    s->mSystem = &s->scene() == &scene() ? nullptr : &s->scene().system<AudioSystem>();
    if (s->mSystem) s->mSystem->add(*s);
  }
  for (AudioListener* l : mListeners) {
    l->mSystem = &l->scene() == &scene() ? nullptr : &l->scene().system<AudioSystem>();
    if (l->mSystem) l->mSystem->addListener(*l);
  }
}

void AudioSystem::add(AudioSource& s) {
  // A source listed twice would have its voices collected twice, so adding it again does nothing.
  if (std::find(mSources.begin(), mSources.end(), &s) == mSources.end()) mSources.push_back(&s);
}

void AudioSystem::remove(AudioSource& s) { std::erase(mSources, &s); }

void AudioSystem::addListener(AudioListener& l) {
  // Adding a listener again moves it to the end, which makes the latest one enabled the last in
  // the list.
  std::erase(mListeners, &l);
  mListeners.push_back(&l);
  if (mListeners.size() > 1 && !mWarnedListeners) {
    mWarnedListeners = true;
    warnf("Scene \"{}\": {} audio listeners are enabled; sounds are heard at the last one ({})",
          scene().name(), mListeners.size(), l.object().path());
  }
}

void AudioSystem::removeListener(AudioListener& l) { std::erase(mListeners, &l); }

// Queues a one-shot that belongs to the scene, not to a source. Its gain and relative position are
// worked out in the next preRender.
void AudioSystem::playAtPoint(const AssetRef<AudioClip>& clip, const Vec3& position, float volume) {
  if (!clip) return;
  if (!isFinite(position)) {
    warnf("Scene \"{}\": a one-shot at a non-finite position was not played", scene().name());
    return;
  }
  PointVoice& p = mPoints.emplace_back();
  p.voice.id = nextVoiceId();
  p.voice.clip = clip;
  const auto n = static_cast<uint32_t>(clip->takeCount());
  // Successive one-shots step through the takes: with three takes the counter gives 0, 1, 2, 0.
  // All clips share the counter, and single-take clips leave it alone.
  p.voice.take = n <= 1 ? 0 : mPointTakes++ % n;
  p.position = position;
  // A non-finite volume falls back to full volume, while a negative one becomes 0.
  p.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, kMaxGain) : 1.0f;
}

void AudioSystem::updateSource(AudioSource& s, double dt, bool gamePaused,
                               const ListenerPose& ear) {
  // Time moves on before the early return and before mute is looked at, so a muted source keeps
  // its place and is merely silent.
  s.advance(dt, gamePaused);
  if (!s.mMain.active() && s.mOneShots.empty()) return;
  const Vec3 rel = ear.toListener(s.transform().position());
  const float volume = s.mute ? 0.0f : s.effectiveVolume() * groupVolume(s.group);
  const float gain = placedGain(s.spatial(), rel, volume);
  if (s.mMain.active()) {
    s.mMain.relative = rel;
    s.mMain.gain = gain;
  }
  for (Voice& v : s.mOneShots) {
    v.relative = rel;
    // The scale comes after the first clamp and can exceed the limit again: gain 3 with scale 2
    // would be 6, so it is cut to 4.
    v.gain = std::min(gain * v.volumeScale, kMaxGain);
  }
}

void AudioSystem::preRender() {
  const Clock& clock = scene().ctx().clock;
  const double dt = clock.unscaledDeltaTime();
  // The player's music and effects volumes, once per frame.
  if (const auto* device = scene().ctx().services.get<AudioDevice>())
    for (int g = 0; g < kAudioGroupCount; ++g)
      mGroupVolumes[g] = device->groupVolume(static_cast<AudioGroup>(g));
  const bool gamePaused = clock.timeScale() == 0;
  // Listeners kept across loads now belong to another scene's system.
  for (size_t i = 0; i < mListeners.size();) {
    AudioListener* l = mListeners[i];
    if (&l->scene() == &scene()) {
      ++i;
      continue;
    }
    // The index stays put after an erase, because the next listener has slid into this slot.
    mListeners.erase(mListeners.begin() + static_cast<std::ptrdiff_t>(i));
    l->mSystem = &l->scene().system<AudioSystem>();
    l->mSystem->addListener(*l);
  }
  // Chosen only after the hand-over above, and used for every voice this frame.
  const ListenerPose ear = currentListener(scene().ctx().world);
  const uint64_t frame = clock.frameCount();

  for (size_t i = 0; i < mSources.size();) {
    AudioSource* s = mSources[i];
    // Kept across loads: the source now belongs to another scene's system
    // (whose turn may have passed this frame: it is updated here either way).
    if (&s->scene() != &scene()) {
      mSources.erase(mSources.begin() + static_cast<std::ptrdiff_t>(i));
      AudioSystem& other = s->scene().system<AudioSystem>();
      s->mSystem = &other;
      other.add(*s);
    } else {
      ++i;
    }
    // The frame stamp stops a source that changed systems from being advanced twice when its new
    // system runs later in the same frame.
    if (s->mUpdatedFrame == frame) continue;
    s->mUpdatedFrame = frame;
    updateSource(*s, dt, gamePaused, ear);
  }

  const SpatialSettings spatial = pointSpatialSettings();
  const float effects = groupVolume(AudioGroup::Effects);
  // Finished one-shots are dropped here in the same pass that places the others; this can move the
  // remaining elements, so pointers from an earlier collect no longer hold.
  std::erase_if(mPoints, [&](PointVoice& p) {
    if (!p.voice.advance(dt, false)) return true;
    p.voice.relative = ear.toListener(p.position);
    p.voice.gain = placedGain(spatial, p.voice.relative, p.volume * effects);
    return false;
  });
}

// Appends to out without clearing it, so several scenes can fill one list. The frames point into
// mMain, mOneShots and mPoints, and adding or removing voices there invalidates them.
void AudioSystem::collect(std::vector<VoiceFrame>& out) {
  for (AudioSource* s : mSources) {
    if (!s->mMain.active() && s->mOneShots.empty()) continue;
    VoiceFrame f;
    f.pitch = s->effectivePitch();
    f.spatialBlend = std::clamp(s->spatialBlend, 0.0f, 1.0f);
    f.priority = std::clamp(s->priority, 0, 256);
    f.held = s->mPaused || s->mHeldByGame;
    f.caption = s->caption.empty() ? nullptr : &s->caption;
    if (s->mMain.active()) {
      f.voice = &s->mMain;
      f.loop = s->loop;
      out.push_back(f);
    }
    // The same frame is reused for the one-shots, which never loop even when the source's main
    // sound does.
    f.loop = false;
    for (Voice& v : s->mOneShots) {
      f.voice = &v;
      out.push_back(f);
    }
  }
  for (PointVoice& p : mPoints) {
    VoiceFrame f;
    f.voice = &p.voice;
    f.spatialBlend = 1;
    out.push_back(f);
  }
}

}  // namespace engine::audio
