// Voice: one sound being played — a source's clip, one of its one-shots, or a
// one-shot at a point. The playback position is kept here in game time, not
// by the mixer: that is what makes `isPlaying` and loops behave the same with
// a sound card, without one, and when more sounds play than the device mixes
// (a voice that loses its mixer channel goes on silently and comes back at
// the right place). Module-internal; the game uses AudioSource.
#pragma once

#include <cstdint>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/math.hpp"

namespace engine::audio {

// How loudness falls with distance from the listener.
enum class RolloffMode : uint8_t {
  Logarithmic,  // minDistance / distance (scaled by the rolloff factor), flat past maxDistance
  Linear,       // 1 at minDistance down to 0 at maxDistance
};

// The volume control a sound answers to beside the master volume: the
// player's music and effects sliders.
enum class AudioGroup : uint8_t { Effects, Music };
inline constexpr int kAudioGroupCount = 2;

// The spatial settings a voice is heard with.
struct SpatialSettings {
  float spatialBlend = 0;  // 0: 2D (no distance, no direction) .. 1: fully 3D
  float minDistance = 1;
  float maxDistance = 500;
  RolloffMode rolloffMode = RolloffMode::Logarithmic;
  float rolloff = 1;  // logarithmic only: how fast loudness falls past minDistance
};

// The gain of distance alone (0..1), before the spatial blend.
float distanceGain(const SpatialSettings& s, float distance);
// The gain of distance after the blend: 1 for a 2D sound, distanceGain for 3D.
float spatialGain(const SpatialSettings& s, float distance);

struct Voice {
  uint64_t id = 0;  // unique per play; 0 while idle
  AssetRef<AudioClip> clip;
  uint32_t take = 0;
  double position = 0;    // seconds into the clip
  float volumeScale = 1;  // one-shots: the scale they were played with
  bool fresh = true;      // started this frame: does not advance until the next

  // Written each frame by the scene's audio system.
  float gain = 0;      // what the listener hears: volume x distance (0..4)
  Vec3 relative{0};    // position in listener space: x right, y up, z ahead (metres)
  bool mixed = false;  // the device gave it a mixer channel this frame

  bool active() const { return id != 0; }
  // Advances by `seconds` of playback (already multiplied by the pitch).
  // Returns false when a non-looping voice has reached its end.
  bool advance(double seconds, bool loop);
};

// A new unique voice id.
uint64_t nextVoiceId();

// One playing voice as the device sees it for a frame.
struct VoiceFrame {
  Voice* voice = nullptr;
  float pitch = 1;
  float spatialBlend = 0;
  int priority = 128;  // 0 most important .. 256 least
  bool loop = false;
  bool held = false;                     // paused (by the source or by the game's pause)
  const std::string* caption = nullptr;  // empty or null: none
};

}  // namespace engine::audio
