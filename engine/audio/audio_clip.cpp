/*
 * Builds PCM clips and hands out their samples, reading them back when they have been dropped. The
 * factories funnel into fromTakes(), which fixes the take count, frame count and id; later calls
 * rely on those numbers even while the samples are gone. An empty mTakes is the mark for
 * "dropped", and mMutex guards it in samples(), releaseSamples(), readFrames() and
 * samplesResident().
 */
#include "engine/audio/audio_clip.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

#include "engine/core/log.hpp"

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
  // An empty list would look the same as a clip whose samples were dropped.
  assert(!takes.empty() && "AudioClip: give at least one take");
  const size_t samples = takes.front().size();
  assert(samples % static_cast<size_t>(channels) == 0 &&
         "AudioClip: interleaved samples must be a whole number of frames");
  for (const auto& t : takes) {
    (void)t;
    assert(t.size() == samples && "AudioClip: every take must have the same length");
  }
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->mTakeCount = takes.size();
  clip->mTakes = std::move(takes);
  clip->mChannels = channels;
  clip->mSampleRate = sampleRate;
  clip->mFrames = samples / static_cast<size_t>(channels);
  clip->mId = gNextClipId.fetch_add(1);
  return clip;
}

std::span<const int16_t> AudioClip::samples(size_t take) const {
  std::lock_guard lock(mMutex);
  if (mTakes.empty()) {
    std::vector<std::vector<int16_t>> takes;
    const size_t samples = mFrames * static_cast<size_t>(mChannels);
    // mReload runs with mMutex held, so it must not call back into this clip's locking methods.
    // Its result is accepted only if it matches the take count and length fixed at build time.
    const bool ok =
        mReload && mReload(takes) && takes.size() == mTakeCount &&
        std::all_of(takes.begin(), takes.end(), [&](const auto& t) { return t.size() == samples; });
    if (!ok) {
      warnf("Audio: the sound \"{}\" could not be read again; it plays silently", path());
      // The zeros are stored as the samples, so the reload is not tried again, nor the warning
      // repeated, until the next releaseSamples().
      takes.assign(mTakeCount, std::vector<int16_t>(samples, 0));
    }
    mTakes = std::move(takes);
  }
  return mTakes.at(take);
}

void AudioClip::releaseSamples() const {
  std::lock_guard lock(mMutex);
  if (mReload) std::vector<std::vector<int16_t>>().swap(mTakes);
}

bool AudioClip::readFrames(size_t take, size_t first, std::span<int16_t> out) const {
  const auto channels = static_cast<size_t>(mChannels);
  // Testing first > mFrames beforehand keeps the unsigned subtraction from wrapping. With 1000
  // stereo frames and first = 900, 200 samples (100 frames) pass and 202 fail.
  if (take >= mTakeCount || out.size() % channels != 0 || first > mFrames ||
      out.size() / channels > mFrames - first)
    return false;
  std::lock_guard lock(mMutex);
  if (!mTakes.empty()) {
    std::copy_n(mTakes[take].begin() + static_cast<std::ptrdiff_t>(first * channels), out.size(),
                out.begin());
    return true;
  }
  // Goes straight to the reader and leaves mTakes empty, so streaming does not make the clip
  // resident.
  return mReadFrames && mReadFrames(take, first, out);
}

bool AudioClip::samplesResident() const {
  std::lock_guard lock(mMutex);
  return !mTakes.empty();
}

std::shared_ptr<AudioClip> AudioClip::silence(double seconds, int sampleRate) {
  assert(std::isfinite(seconds) && seconds >= 0 && seconds <= kMaxSeconds &&
         "AudioClip::silence: length must be 0 to 600 seconds");
  auto frames = static_cast<size_t>(std::llround(seconds * sampleRate));
  return fromSamples(std::vector<int16_t>(frames, 0), 1, sampleRate);
}

}  // namespace engine::audio
