// AudioOutput: where mixed voices go — OpenAL Soft (openal_output.cpp, the
// only file that sees OpenAL) or nowhere (the silent output). The device
// decides which voices are mixed; an output only renders them. Internal to
// the module; main thread only.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "engine/audio/voice.hpp"

namespace engine::audio {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // "OpenAL Soft (null)", "silent".
  virtual std::string name() const = 0;
  virtual bool isSilent() const = 0;
  // Voices it can mix at once.
  virtual int voiceLimit() const = 0;
  // Renders these voices (at most voiceLimit, most important first) for this
  // frame; voices not listed any more are faded out and released.
  virtual void update(std::span<const VoiceFrame> voices, float masterGain) = 0;
  // False once the device is gone (unplugged): the device falls back to silent.
  virtual bool connected() { return true; }
  // Mixed voices fed to the mixer piece by piece (long sounds).
  virtual int streamed() const { return 0; }
};

std::unique_ptr<AudioOutput> makeSilentOutput(int voices);
// Opens OpenAL Soft's default device; null with `error` set when it cannot.
std::unique_ptr<AudioOutput> openOpenAlOutput(int voices, std::string& error);

}  // namespace engine::audio
