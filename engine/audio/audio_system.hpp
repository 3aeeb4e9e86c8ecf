// AudioSystem: the audio part of one scene — its enabled sources and
// listeners and the one-shots played at points of it. At frame step 6 it
// advances every voice in game time and places it relative to the listener;
// the AudioDevice then mixes what it collects from every scene.
//
// Created on first use (scene.system<AudioSystem>()); main thread only.
#pragma once

#include <vector>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/voice.hpp"
#include "engine/core/scene.hpp"

namespace engine::audio {

class AudioSystem : public SceneSystem {
 public:
  explicit AudioSystem(Scene& scene);
  ~AudioSystem() override;

  // After other systems have placed the objects (interpolated bodies, animated parts).
  int order() const override { return 100; }
  void preRender() override;

  void playAtPoint(const AssetRef<AudioClip>& clip, const Vec3& position, float volume);

  // The voices of this scene for the device (valid until sources change).
  void collect(std::vector<VoiceFrame>& out);

  size_t sourceCount() const { return mSources.size(); }
  size_t pointVoiceCount() const { return mPoints.size(); }
  const std::vector<AudioListener*>& listeners() const { return mListeners; }

 private:
  friend class AudioSource;
  friend class AudioListener;
  void add(AudioSource& s);
  void remove(AudioSource& s);
  void addListener(AudioListener& l);
  void removeListener(AudioListener& l);
  void updateSource(AudioSource& s, double dt, bool gamePaused, const ListenerPose& ear);
  float groupVolume(AudioGroup group) const;

  struct PointVoice {
    Voice voice;
    Vec3 position{0};
    float volume = 1;
  };
  std::vector<AudioSource*> mSources;
  std::vector<AudioListener*> mListeners;
  std::vector<PointVoice> mPoints;
  uint32_t mPointTakes = 0;
  bool mWarnedListeners = false;
  float mGroupVolumes[kAudioGroupCount] = {1, 1};
};

// The spatial settings of a one-shot at a point.
SpatialSettings pointSpatialSettings();

}  // namespace engine::audio
