// AudioClip: a sound held as 16-bit PCM (mono or stereo) at its own sample
// rate — built from a synthesis description, read from a WAV file, or made in
// code. A clip may hold several takes of the same length (footsteps that
// differ a little each time); every play picks the next take.
//
// Clips are immutable once built and shared (AssetRef); the device uploads
// them to the mixer on first use. A clip that can read its samples again
// (from the file it was rendered into) drops them while nothing needs them:
// the mixer keeps its own copy, so one copy of a played sound is resident,
// and none of one not yet played. Building is thread-safe (scene loads run
// on a worker thread); everything else in the module is main-thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.hpp"

namespace engine::audio {

class AudioClip : public Asset {
 public:
  static constexpr std::string_view kKind = "sound";
  std::string_view assetKind() const override { return kKind; }

  static constexpr int kMinSampleRate = 8000;
  static constexpr int kMaxSampleRate = 192000;
  static constexpr double kMaxSeconds = 600;  // ten minutes: anything longer is a mistake

  // Interleaved samples, one take. Asserts on a bad layout (programmer error):
  // channels 1 or 2, a sample rate in range, a whole number of frames.
  static std::shared_ptr<AudioClip> fromSamples(std::vector<int16_t> interleaved, int channels,
                                                int sampleRate);
  // Several takes of the same length (in frames).
  static std::shared_ptr<AudioClip> fromTakes(std::vector<std::vector<int16_t>> takes, int channels,
                                              int sampleRate);
  // Silence of a given length (tests, placeholders the game builds in code).
  static std::shared_ptr<AudioClip> silence(double seconds, int sampleRate = 44100);

  int channels() const { return mChannels; }
  int sampleRate() const { return mSampleRate; }
  size_t frames() const { return mFrames; }                                     // per take
  double length() const { return static_cast<double>(mFrames) / mSampleRate; }  // seconds
  size_t takeCount() const { return mTakeCount; }
  // Read back first when dropped; valid until the next releaseSamples().
  std::span<const int16_t> samples(size_t take = 0) const;

  // Gives the samples again after releaseSamples(), each take of frames()
  // frames (false: it could not, and the clip plays silence).
  using Reload = std::function<bool(std::vector<std::vector<int16_t>>& takes)>;
  void setReload(Reload reload) { mReload = std::move(reload); }
  // Drops the samples when the clip can read them again; else keeps them.
  void releaseSamples() const;
  bool samplesResident() const;
  // Reads frames of a take without holding the take: a long sound is fed to
  // the mixer piece by piece from the file it was rendered into. `read` fills
  // `out` (a whole number of frames) from frame `first` on; false: it could not.
  using ReadFrames = std::function<bool(size_t take, size_t first, std::span<int16_t> out)>;
  void setReadFrames(ReadFrames read) { mReadFrames = std::move(read); }
  bool canReadFrames() const { return static_cast<bool>(mReadFrames); }
  // From the samples when they are resident, else through the reader.
  bool readFrames(size_t take, size_t first, std::span<int16_t> out) const;

  // What a caption shows while the clip is heard ("[glass shatters]"); a
  // source's own caption wins over it.
  const std::string& caption() const { return mCaption; }
  void setCaption(std::string caption) { mCaption = std::move(caption); }

  // Unique per clip for the life of the program (the mixer's buffer cache key).
  uint64_t id() const { return mId; }

 private:
  AudioClip() = default;
  mutable std::mutex mMutex;
  mutable std::vector<std::vector<int16_t>> mTakes;  // empty while dropped
  size_t mTakeCount = 0;
  Reload mReload;
  ReadFrames mReadFrames;
  int mChannels = 1;
  int mSampleRate = 44100;
  size_t mFrames = 0;
  std::string mCaption;
  uint64_t mId = 0;
};

}  // namespace engine::audio
