// What the game does with sources: one-shots over a clip, disabling, volume
// 0/1, destroyed sources, sources kept across loads, too many sounds at once.
#include <set>

#include "tests/engine/audio/audio_fixture.hpp"

namespace audiotest {
namespace {

TEST_F(AudioTest, OneShotPlaysOverThePlayingClipWithoutTouchingIt) {
  AudioSource& s = source("footSteps", tone(2.0));
  s.play();
  t.step(31);  // clip 0.5 s in
  s.playOneShot(tone(0.5), 0.5f);
  t.step(1);
  EXPECT_EQ(s.oneShotCount(), 1u);
  EXPECT_NEAR(s.time(), 0.5 + kDt, 1e-5) << "the clip goes on";
  EXPECT_EQ(device.stats().mixed, 2) << "clip and one-shot each have a voice";
  t.step(frames(0.5) + 1);
  EXPECT_EQ(s.oneShotCount(), 0u);
  EXPECT_TRUE(s.isPlaying()) << "the clip still plays after the one-shot";
  EXPECT_EQ(s.clip()->length(), 2.0);
}

TEST_F(AudioTest, OneShotAloneCountsAsPlayingAndStopEndsIt) {
  AudioSource& s = source("s", nullptr);
  s.playOneShot(tone(1.0));
  t.step(1);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.time(), 0) << "no clip of its own";
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.oneShotCount(), 0u);
}

TEST_F(AudioTest, DisabledSourceIsSilentAndStopped) {
  AudioSource& s = source("screechSource", tone(1.0));
  s.loop = true;
  s.play();
  s.playOneShot(tone(1.0));
  t.step(10);
  s.setEnabled(false);
  EXPECT_FALSE(s.isPlaying());
  s.play();
  s.playOneShot(tone(1.0));
  t.step(1);
  EXPECT_FALSE(s.isPlaying()) << "a disabled source ignores play";
  EXPECT_EQ(device.stats().playing, 0);
  s.setEnabled(true);
  t.step(1);
  EXPECT_FALSE(s.isPlaying()) << "enabling does not play without playOnAwake";
}

TEST_F(AudioTest, EnablingAPlayOnAwakeSourceStartsIt) {
  // The screech: disabled in the scene, enabled while the clown is near.
  AudioSource& s = source("screechSource", tone(1.0), Vec3(0), /*playOnAwake=*/true);
  s.loop = true;
  t.step(1);
  EXPECT_TRUE(s.isPlaying());
  s.setEnabled(false);
  t.step(1);
  EXPECT_FALSE(s.isPlaying());
  s.setEnabled(true);
  t.step(1);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.time(), 0) << "starts again from the beginning";
}

TEST_F(AudioTest, InactiveObjectSilencesItsSource) {
  AudioSource& s = source("phone", tone(3.0));
  s.loop = true;
  s.play();
  t.step(1);
  s.object().setActive(false);
  EXPECT_FALSE(s.isPlaying());
  s.play();
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, VolumeZeroKeepsPlayingUnheardAndOneBringsItBack) {
  // Pause screen: the phone goes to volume 0 and back to 1 on resume.
  AudioSource& phone = source("cellPhone", tone(3.0));
  phone.loop = true;
  phone.play();
  t.step(10);
  phone.volume = 0;
  t.step(30);
  EXPECT_TRUE(phone.isPlaying());
  EXPECT_EQ(phone.gain(), 0);
  EXPECT_TRUE(phone.isVirtual()) << "inaudible: no mixer channel";
  EXPECT_NEAR(phone.time(), 39 * kDt, 1e-5) << "its place runs on";
  phone.volume = 1;
  t.step(1);
  EXPECT_EQ(phone.gain(), 1);
  EXPECT_FALSE(phone.isVirtual());
}

TEST_F(AudioTest, DestroyedSourcePlaysNothing) {
  AudioSource& s = source("prop", tone(1.0));
  Ref<AudioSource> ref(s);
  t.ctx().world.destroy(s.object());
  s.play();  // same frame as the destroy: the object still exists
  s.playOneShot(tone(1.0));
  EXPECT_FALSE(s.isPlaying());
  t.step(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(device.stats().playing, 0);
}

TEST_F(AudioTest, DestroyingAPlayingSourceEndsItsVoices) {
  AudioSource& s = source("prop", tone(1.0));
  s.play();
  t.step(1);
  EXPECT_EQ(device.stats().playing, 1);
  t.ctx().world.destroy(s);
  t.step(2);
  EXPECT_EQ(device.stats().playing, 0);
}

TEST_F(AudioTest, SourceKeptAcrossLoadsPlaysOn) {
  AudioSource& s = source("menuMusic", tone(10.0));
  s.play();
  t.step(31);
  t.ctx().world.keepAcrossLoads(s.object());
  t.ctx().world.queueActiveScene(std::make_unique<Scene>(t.ctx(), "next", 1));
  t.step(1);  // the old scene and its audio system go at the end of this frame
  t.step(60);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 91 * kDt, 1e-5);
  EXPECT_EQ(device.stats().playing, 1);
}

class ThreeVoiceDevice : public AudioTest {
 protected:
  ThreeVoiceDevice() : AudioTest(3) {}
};

TEST_F(ThreeVoiceDevice, TooManySoundsMixTheMostImportantThenTheLoudest) {
  AudioDevice& small = device;
  AudioSource& alarm = source("alarm", tone(5.0));
  alarm.priority = 0;
  alarm.volume = 0.1f;  // quiet but important
  AudioSource& loud = source("loud", tone(5.0));
  AudioSource& mid = source("mid", tone(5.0));
  mid.volume = 0.5f;
  AudioSource& soft = source("soft", tone(5.0));
  soft.volume = 0.2f;
  AudioSource& softest = source("softest", tone(5.0));
  softest.volume = 0.15f;
  for (AudioSource* s : {&alarm, &loud, &mid, &soft, &softest}) s->play();
  t.step(1);
  EXPECT_EQ(small.stats().mixed, 3);
  EXPECT_EQ(small.stats().virtualised, 2);
  EXPECT_FALSE(alarm.isVirtual());
  EXPECT_FALSE(loud.isVirtual());
  EXPECT_FALSE(mid.isVirtual());
  EXPECT_TRUE(soft.isVirtual());
  EXPECT_TRUE(softest.isVirtual());
  EXPECT_TRUE(soft.isPlaying()) << "a virtual voice still plays on";
  // A mixed voice keeps its channel against one only a little louder...
  soft.volume = 0.55f;
  t.step(1);
  EXPECT_TRUE(soft.isVirtual());
  // ...but not against a clearly louder one.
  soft.volume = 0.9f;
  t.step(1);
  EXPECT_FALSE(soft.isVirtual());
  EXPECT_TRUE(mid.isVirtual());
  EXPECT_NEAR(mid.time(), 2 * kDt, 1e-5) << "its place ran on while virtual";
}

TEST_F(AudioTest, TakesChangeFromPlayToPlay) {
  std::vector<std::vector<int16_t>> takes(3, std::vector<int16_t>(441, 0));
  auto steps = AudioClip::fromTakes(std::move(takes), 1, 44100);
  AudioSource& s = source("footSteps", steps);
  uint32_t last = 99;
  std::set<uint32_t> seen;
  for (int i = 0; i < 12; ++i) {
    s.play();
    // The take is internal; read it through the device's frame.
    std::vector<VoiceFrame> frames;
    t.scene().system<AudioSystem>().collect(frames);
    ASSERT_EQ(frames.size(), 1u);
    const uint32_t take = frames[0].voice->take;
    EXPECT_NE(take, last) << "never the same take twice in a row";
    last = take;
    seen.insert(take);
  }
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
}  // namespace audiotest
