/*
 * Turns listener distance into a gain and moves a voice's position through its clip.
 */
#include "engine/audio/voice.hpp"

#include <algorithm>
#include <cmath>

namespace engine::audio {

float distanceGain(const SpatialSettings& s, float distance) {
  const float minD = std::max(s.minDistance, 1e-3f);
  const float maxD = std::max(s.maxDistance, minD);
  if (!(distance > minD)) return 1;  // also catches NaN: heard at full gain
  if (s.rolloffMode == RolloffMode::Linear) {
    if (maxD <= minD) return distance <= minD ? 1.0f : 0.0f;
    return std::clamp((maxD - distance) / (maxD - minD), 0.0f, 1.0f);
  }
  const float d = std::min(distance, maxD);
  const float rolloff = std::max(s.rolloff, 0.0f);
  // With minDistance 1 and rolloff 1, distance 4 gives 1 / (1 + 3) = 0.25; rolloff 0 keeps full
  // gain.
  return minD / (minD + rolloff * (d - minD));
}

float spatialGain(const SpatialSettings& s, float distance) {
  const float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
  return 1 + blend * (distanceGain(s, distance) - 1);
}

bool Voice::advance(double seconds, bool loop) {
  // The first call only clears the flag, so a voice is not moved on before it was heard.
  if (fresh) {
    fresh = false;
    return true;
  }
  position += seconds;
  const double len = clip ? clip->length() : 0;
  if (position < len) return true;
  if (loop && len > 0) {
    // Keeps the overshoot: 2.3 s into a 2 s loop resumes at 0.3.
    position = std::fmod(position, len);
    return true;
  }
  return false;
}

uint64_t nextVoiceId() {
  static uint64_t next = 1;
  return next++;
}

}  // namespace engine::audio
