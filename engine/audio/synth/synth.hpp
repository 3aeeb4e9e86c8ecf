// Renders a sound description to 16-bit PCM: every take of it, all of the
// same length. Deterministic: the same description gives the same samples.
// Thread-safe (no shared state).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/synth/sound_description.hpp"

namespace engine::audio::synth {

// Bump when a change to the synthesiser alters the samples a description
// renders to: rendered sounds cached on disk carry it in their key.
inline constexpr uint32_t kRenderVersion = 1;

struct RenderedSound {
  int channels = 1;
  int sampleRate = 44100;
  std::vector<std::vector<int16_t>> takes;  // interleaved
};

RenderedSound render(const SoundDescription& d);

// One take as floats before normalising (tests, tools): interleaved.
std::vector<float> renderTake(const SoundDescription& d, int take);

}  // namespace engine::audio::synth
