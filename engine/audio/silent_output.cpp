// The output used when no sound device is open (--headless, --mute, CI, a
// machine without sound). Nothing is rendered; timing lives in the voices.
#include "engine/audio/output.hpp"

namespace engine::audio {

namespace {
class SilentOutput final : public AudioOutput {
 public:
  explicit SilentOutput(int voices) : mVoices(voices) {}
  std::string name() const override { return "silent"; }
  bool isSilent() const override { return true; }
  int voiceLimit() const override { return mVoices; }
  void update(std::span<const VoiceFrame>, float) override {}

 private:
  int mVoices;
};
}  // namespace

std::unique_ptr<AudioOutput> makeSilentOutput(int voices) {
  return std::make_unique<SilentOutput>(voices);
}

}  // namespace engine::audio
