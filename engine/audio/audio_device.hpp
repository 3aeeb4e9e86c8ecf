// AudioDevice: the sound card side of the audio module — a frame module that,
// at frame step 6, collects the voices of every scene, decides which of them
// are mixed (priority, then loudness, up to the device's voice count; the
// rest play on silently as virtual voices), renders them through OpenAL Soft
// and lists the captions. It is also the service the game and the settings
// talk to (master volume, captions switch, which backend is in use):
//
//   auto& dev = audio::AudioDevice::install(runtime, {.silent = opts.headless || opts.mute});
//   ctx().services.get<audio::AudioDevice>()->setCaptionsEnabled(true);
//
// When no device can be opened (no hardware, CI, --headless, --mute) the
// silent backend takes its place: gameplay never depends on a sound card,
// since all timing lives in the voices. Which backend is used is logged once.
// OpenAL Soft picks its driver from ALSOFT_DRIVERS (e.g. "null" or "wave").
//
// Main thread only (OpenAL mixes on its own thread inside the library).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/captions.hpp"
#include "engine/audio/voice.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine::audio {

class AudioOutput;

enum class AudioBackend : uint8_t { Silent, OpenAL };

struct AudioDeviceOptions {
  bool silent = false;  // never open a sound device (--headless, --mute, tests)
  int voices = 32;      // sounds mixed at once (a phone-sized budget); 1..255
};

struct AudioStats {
  int playing = 0;      // voices playing (or held) in every scene
  int mixed = 0;        // of those, given a mixer channel
  int virtualised = 0;  // audible but over the voice budget
  int streamed = 0;     // of the mixed, fed piece by piece (long sounds)
};

class AudioDevice : public RuntimeModule {
 public:
  // Opens the backend (OpenAL, else silent) and logs which one is used.
  explicit AudioDevice(const AudioDeviceOptions& options = {});
  ~AudioDevice() override;
  // Makes a device, adds it to the runtime as a module and provides it as the
  // service AudioDevice.
  static AudioDevice& install(Runtime& runtime, const AudioDeviceOptions& options = {});

  AudioBackend backend() const { return mBackend; }
  const std::string& backendName() const { return mBackendName; }  // "OpenAL Soft", "silent"
  // Why the backend is silent ("--mute", "no sound device: ..."); empty with OpenAL.
  const std::string& silentReason() const { return mSilentReason; }
  int voiceLimit() const;
  const AudioStats& stats() const { return mStats; }

  // 0..1, over every sound.
  void setMasterVolume(float volume);
  float masterVolume() const { return mMasterVolume; }
  // 0..1, over the sources of one group (music, effects); one-shots at a
  // point are effects. Not finite: 1.
  void setGroupVolume(AudioGroup group, float volume);
  float groupVolume(AudioGroup group) const {
    return mGroupVolume[static_cast<size_t>(group) % kAudioGroupCount];
  }

  // Captions (accessibility) ------------------------------------------------------
  void setCaptionsEnabled(bool on);
  bool captionsEnabled() const { return mCaptionsOn; }
  // Quieter sounds get no caption.
  void setCaptionMinGain(float gain) { mCaptionMinGain = gain; }
  static constexpr float kCaptionLinger = 1.0f;  // seconds a caption stays after its sound ends
  // The captions of this frame, loudest first (empty while captions are off).
  const std::vector<Caption>& captions() const { return mCaptions; }

  // Frame step 6.
  int order() const override { return 50; }
  void render(Runtime& runtime) override;

 private:
  void useSilent(std::string reason);
  void updateCaptions(float dt);

  std::unique_ptr<AudioOutput> mOutput;
  AudioBackend mBackend = AudioBackend::Silent;
  std::string mBackendName, mSilentReason;
  int mVoices;
  float mMasterVolume = 1;
  float mGroupVolume[kAudioGroupCount] = {1, 1};
  AudioStats mStats;
  std::vector<VoiceFrame> mFrames, mMixed;
  double mConnectionCheck = 0;

  bool mCaptionsOn = false;
  float mCaptionMinGain = 0.05f;
  struct CaptionState {
    Caption caption;
    bool heard = false;
  };
  std::unordered_map<std::string, CaptionState> mCaptionStates;
  std::vector<Caption> mCaptions;
};

}  // namespace engine::audio
