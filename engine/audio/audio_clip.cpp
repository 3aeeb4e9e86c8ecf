#include "engine/audio/audio_clip.hpp"

#include <atomic>
#include <cassert>
#include <cmath>

namespace engine::audio {

namespace {
std::atomic<uint64_t> gNextClipId{1};
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::vector<int16_t> interleaved, int channels,
                                                  int sampleRate) {
  std::vector<std::vector<int16_t>> takes;
  takes.push_back(std::move(interleaved));
  return fromTakes(std::move(takes), channels, sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::fromTakes(std::vector<std::vector<int16_t>> takes,
                                                int channels, int sampleRate) {
  assert((channels == 1 || channels == 2) && "AudioClip: channels must be 1 (mono) or 2 (stereo)");
  assert(sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate &&
         "AudioClip: sample rate out of range (8 kHz to 192 kHz)");
  assert(!takes.empty() && "AudioClip: give at least one take");
  const size_t samples = takes.front().size();
  assert(samples % static_cast<size_t>(channels) == 0 &&
         "AudioClip: interleaved samples must be a whole number of frames");
  for (const auto& t : takes) {
    (void)t;
    assert(t.size() == samples && "AudioClip: every take must have the same length");
  }
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->mTakes = std::move(takes);
  clip->mChannels = channels;
  clip->mSampleRate = sampleRate;
  clip->mFrames = samples / static_cast<size_t>(channels);
  clip->mId = gNextClipId.fetch_add(1);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::silence(double seconds, int sampleRate) {
  assert(std::isfinite(seconds) && seconds >= 0 && seconds <= kMaxSeconds &&
         "AudioClip::silence: length must be 0 to 600 seconds");
  auto frames = static_cast<size_t>(std::llround(seconds * sampleRate));
  return fromSamples(std::vector<int16_t>(frames, 0), 1, sampleRate);
}

}  // namespace engine::audio
