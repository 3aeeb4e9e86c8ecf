// Fuzzes the sound-description reader; a short sound it accepts is also
// synthesised (a long one only read: rendering minutes of audio per input
// would starve the fuzzer).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/audio/synth/sound_description.hpp"
#include "engine/audio/synth/synth.hpp"
#include "engine/core/log.hpp"

using namespace engine;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  configureLog(false, true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  audio::synth::SoundDescription d;
  std::string error;
  if (!audio::synth::parseSoundDescription(text, "fuzz.sound.toml", d, error)) return 0;
  if (d.length * static_cast<float>(d.sampleRate) <= 8000) audio::synth::render(d);
  return 0;
}
