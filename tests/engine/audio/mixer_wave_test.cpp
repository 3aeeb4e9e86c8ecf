// A few seconds of a small scene through the real OpenAL Soft mixer, written
// to a WAV file by its wave-writer driver, then read back: the mix must not
// be silent, and a sound on the listener's right must come out on the right.
// Runs at wall-clock pace (the driver writes in real time). Skips with the
// reason where the wave driver cannot open.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/wav.hpp"
#include "tests/engine/audio/audio_fixture.hpp"

namespace audiotest {
namespace {

// OpenAL Soft reads its configuration once, at its first call: before main.
const testsupport::TempDir& outDir() {
  static testsupport::TempDir dir;
  return dir;
}
const std::string kWavPath = outDir().path() + "/mix.wav";
const bool kConfigured = [] {
  const std::string conf = outDir().path() + "/alsoft.conf";
  std::ofstream(conf) << "[general]\nchannels = stereo\nfrequency = 44100\n[wave]\nfile = "
                      << kWavPath << "\n";
  return setenv("ALSOFT_DRIVERS", "wave", 1) == 0 && setenv("ALSOFT_CONF", conf.c_str(), 1) == 0;
}();

struct Levels {
  double left = 0, right = 0;  // RMS, 0..1
};
Levels rms(const WavData& w, double from, double to) {
  Levels l;
  const auto a = static_cast<size_t>(from * w.sampleRate),
             b = static_cast<size_t>(to * w.sampleRate);
  size_t n = 0;
  for (size_t f = a; f < b && f * 2 + 1 < w.samples.size(); ++f, ++n) {
    const double L = w.samples[f * 2] / 32768.0, R = w.samples[f * 2 + 1] / 32768.0;
    l.left += L * L;
    l.right += R * R;
  }
  if (n) l.left = std::sqrt(l.left / n), l.right = std::sqrt(l.right / n);
  return l;
}

TEST(WaveMixer, SceneMixIsAudibleAndPannedToTheRight) {
  ASSERT_TRUE(kConfigured);
  {
    testsupport::TestRuntime t;
    AudioDevice& device = AudioDevice::install(t.rt);
    if (device.backend() != AudioBackend::OpenAL)
      GTEST_SKIP() << "OpenAL Soft's wave writer did not open: " << device.silentReason();

    t.create("ears").addComponent<AudioListener>();
    SceneObject& right = t.create("phone");
    right.transform().setPosition({3, 0, 0});  // on the listener's right
    auto& ring = right.addComponent<AudioSource>();
    ring.playOnAwake = false;
    ring.spatialBlend = 1;
    ring.loop = true;
    ring.setClip(tone(0.75));
    ring.play();

    // Frames at wall-clock pace: the first 1.5 s only the phone on the right,
    // then a 2D tone and a one-shot at a point ahead.
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    int mostMixed = 0;
    for (int frame = 0; frame < 150; ++frame) {
      if (frame == 90) {
        SceneObject& ui = t.create("ui");
        auto& s = ui.addComponent<AudioSource>();
        s.setClip(tone(1.0));
        s.play();
        playClipAtPoint(t.scene(), tone(0.5), {0, 0, 2});
      }
      t.step(1);
      mostMixed = std::max(mostMixed, device.stats().mixed);
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
    EXPECT_EQ(mostMixed, 3) << "phone, 2D tone and one-shot";
  }  // the device closes: the writer completes the file

  WavData wav;
  std::string error;
  ASSERT_TRUE(readWavFile(kWavPath, wav, error)) << kWavPath << ": " << error;
  ASSERT_EQ(wav.channels, 2);
  const double seconds = static_cast<double>(wav.samples.size()) / 2 / wav.sampleRate;
  ASSERT_GT(seconds, 2.0) << "the writer ran for the whole scene";
  // The tone is 8000/32768 = 0.24 peak, 0.17 RMS at 1 m; at 3 m a third of that.
  const Levels phoneOnly = rms(wav, 0.3, 1.4);
  EXPECT_GT(phoneOnly.right, 0.01) << "not silent";
  EXPECT_GT(phoneOnly.right, 2 * phoneOnly.left) << "heard from the right";
  const Levels all = rms(wav, 1.7, 2.3);
  EXPECT_GT(all.left, 0.05) << "the 2D tone and the one-shot are heard on both sides";
  EXPECT_GT(all.right, 0.05);
}

}  // namespace
}  // namespace audiotest
