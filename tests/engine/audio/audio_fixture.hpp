// A test runtime with a silent audio device, and clips made in code.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "tests/support/test_world.hpp"

namespace audiotest {

using namespace engine;
using namespace engine::audio;

// A 440 Hz tone of `seconds` (content matters only to the mixer tests).
inline AssetRef<AudioClip> tone(double seconds, int rate = 44100, std::string caption = {}) {
  std::vector<int16_t> pcm(static_cast<size_t>(std::llround(seconds * rate)));
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<int16_t>(
        8000 * std::sin(2 * 3.14159265358979 * 440 * static_cast<double>(i) / rate));
  auto clip = AudioClip::fromSamples(std::move(pcm), 1, rate);
  clip->setCaption(std::move(caption));
  return clip;
}

class AudioTest : public ::testing::Test {
 protected:
  static constexpr double kDt = testsupport::TestRuntime::kDelta;

  explicit AudioTest(int voices = 32)
      : device(AudioDevice::install(t.rt, {.silent = true, .voices = voices})) {}

  testsupport::TestRuntime t;
  AudioDevice& device;

  AudioSource& source(const std::string& name, AssetRef<AudioClip> clip, Vec3 at = Vec3(0),
                      bool playOnAwake = false) {
    // Set up while inactive, then activated: the way a loaded scene starts it.
    SceneObject& o = t.create(name);
    o.setActive(false);
    o.transform().setPosition(at);
    auto& s = o.addComponent<AudioSource>();
    s.playOnAwake = playOnAwake;
    s.setClip(std::move(clip));
    o.setActive(true);
    return s;
  }
  AudioListener& listener(Vec3 at = Vec3(0), float yawDegrees = 0) {
    SceneObject& o = t.create("ears");
    o.transform().setPosition(at);
    o.transform().setEulerAngles({0, yawDegrees, 0});
    return o.addComponent<AudioListener>();
  }
  // Frames that make up `seconds` at the test delta.
  static int frames(double seconds) { return static_cast<int>(std::lround(seconds / kDt)); }
};

}  // namespace audiotest
