// The real OpenAL Soft mixer, on its null driver (mixes in real time, plays
// nowhere): voices get channels, give them back and come back in place,
// without an OpenAL error. Skips where OpenAL Soft cannot open even that.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/engine/audio/audio_fixture.hpp"

namespace audiotest {
namespace {

// OpenAL Soft reads its driver list once, at its first call: set it before main.
const bool kDriverSet = [] { return setenv("ALSOFT_DRIVERS", "null", 1) == 0; }();

class NullMixer : public ::testing::Test {
 protected:
  static constexpr int kVoices = 8;
  void SetUp() override {
    ASSERT_TRUE(kDriverSet);
    device = &AudioDevice::install(t.rt, {.voices = kVoices});
    if (device->backend() != AudioBackend::OpenAL)
      GTEST_SKIP() << "OpenAL Soft's null driver is not available: " << device->silentReason();
  }
  AudioSource& source(const std::string& name, AssetRef<AudioClip> clip, Vec3 at) {
    SceneObject& o = t.create(name);
    o.transform().setPosition(at);
    auto& s = o.addComponent<AudioSource>();
    s.playOnAwake = false;
    s.spatialBlend = 1;
    s.setClip(std::move(clip));
    return s;
  }
  testsupport::TestRuntime t;
  AudioDevice* device = nullptr;
};

TEST_F(NullMixer, MoreSourcesThanChannelsPlayWithoutErrors) {
  LogCapture log;
  t.create("ears").addComponent<AudioListener>();
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 12; ++i) {
    AudioSource& s = source("s" + std::to_string(i), tone(0.5 + 0.1 * i),
                            {static_cast<float>(i % 4) - 1.5f, 0, 1.0f + static_cast<float>(i)});
    s.loop = i % 2 == 0;
    s.play();
    sources.push_back(&s);
  }
  sources[0]->playOneShot(tone(0.3), 2.0f);
  playClipAtPoint(t.scene(), tone(0.2), {0, 0, -3});
  t.step(1);
  EXPECT_EQ(device->stats().playing, 14);
  EXPECT_EQ(device->stats().mixed, device->voiceLimit());
  EXPECT_EQ(device->stats().virtualised, 14 - device->voiceLimit());
  // Move the far ones close: they take channels from the near ones, which go
  // on virtually; stereo, pitch, pause and game pause on the way.
  for (int i = 0; i < 12; ++i)
    sources[static_cast<size_t>(i)]->transform().setPosition({0, 0, 13.0f - static_cast<float>(i)});
  sources[3]->pitch = 1.5f;
  sources[4]->pause();
  sources[5]->pauseWithGame = true;
  t.clock().setTimeScale(0);
  t.step(10);
  t.clock().setTimeScale(1);
  sources[4]->unPause();
  auto stereo = AudioClip::fromSamples(std::vector<int16_t>(2 * 4410, 1000), 2, 44100);
  sources[6]->setClip(stereo);
  sources[6]->play();
  t.step(60);
  for (AudioSource* s : sources) s->stop();
  t.step(5);
  EXPECT_EQ(device->stats().playing, 0);
  for (const auto& line : log.lines()) EXPECT_LT(line.level, LogLevel::Warn) << line.text;
}

TEST_F(NullMixer, ClipsDroppedWhilePlayingAreReleased) {
  // A clip whose last owner is the playing voice: stopped, swept, no leak
  // (ASan) and no error.
  LogCapture log;
  AudioSource& s = source("s", tone(0.2), Vec3(0, 0, 2));
  s.play();
  t.step(1);
  s.setClip(nullptr);
  t.step(300);  // past the buffer sweep
  EXPECT_EQ(device->stats().playing, 0);
  for (const auto& line : log.lines()) EXPECT_LT(line.level, LogLevel::Warn) << line.text;
}

TEST_F(NullMixer, PlayedClipsLeaveTheirSamplesToTheMixer) {
  // One copy of a played sound: the mixer's, when the clip can read its own back.
  auto readable = tone(0.2), kept = tone(0.2);
  const std::vector<int16_t> pcm(readable->samples().begin(), readable->samples().end());
  readable->setReload([pcm](auto& takes) {
    takes.assign(1, pcm);
    return true;
  });
  AudioSource& a = source("a", readable, Vec3(0, 0, 2));
  AudioSource& b = source("b", kept, Vec3(0, 0, 2));
  a.play();
  b.play();
  t.step(2);
  EXPECT_EQ(device->stats().mixed, 2);
  EXPECT_FALSE(readable->samplesResident());
  EXPECT_TRUE(kept->samplesResident());
  EXPECT_TRUE(std::ranges::equal(readable->samples(), pcm));
}

TEST_F(NullMixer, ALongSoundIsStreamedFromItsFileInPiecesAsItPlays) {
  // A long sound the clip can read in pieces (the cached synth sounds can) is
  // queued a piece at a time, in order, and neither the clip nor a whole
  // upload holds it; a short one is uploaded whole as before.
  LogCapture log;
  auto longClip = tone(8.5), shortClip = tone(0.5);
  const std::vector<int16_t> pcm(longClip->samples().begin(), longClip->samples().end());
  longClip->setReload([pcm](auto& takes) {
    takes.assign(1, pcm);
    return true;
  });
  std::vector<size_t> reads;  // the first frame of each piece
  bool inOrder = true;
  longClip->setReadFrames([&](size_t take, size_t first, std::span<int16_t> out) {
    if (!reads.empty() && first <= reads.back()) inOrder = false;
    reads.push_back(first);
    std::copy_n(pcm.begin() + static_cast<std::ptrdiff_t>(first), out.size(), out.begin());
    return take == 0;
  });
  longClip->releaseSamples();
  AudioSource& drone = source("drone", longClip, Vec3(0, 0, 2));
  drone.loop = true;
  AudioSource& click = source("click", shortClip, Vec3(0, 0, 2));
  drone.play();
  click.play();
  t.step(1);
  EXPECT_EQ(device->stats().mixed, 2);
  EXPECT_EQ(device->stats().streamed, 1);
  const size_t queued = reads.size();
  EXPECT_EQ(queued, 4u) << "a second queued at the start";
  // The null driver mixes in real time: 1.2 s of it.
  for (int i = 0; i < 75; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    t.step(1);
  }
  EXPECT_GT(reads.size(), queued + 2) << "pieces read as the queue played";
  EXPECT_TRUE(inOrder);
  EXPECT_FALSE(longClip->samplesResident());
  EXPECT_TRUE(drone.isPlaying());
  EXPECT_EQ(device->stats().streamed, 1);
  drone.stop();
  t.step(5);
  EXPECT_EQ(device->stats().streamed, 0);
  for (const auto& line : log.lines()) EXPECT_LT(line.level, LogLevel::Warn) << line.text;
}

}  // namespace
}  // namespace audiotest
