// Playback timing with the silent backend: the same timing a sound card gives.
#include "tests/engine/audio/audio_fixture.hpp"

namespace audiotest {
namespace {

struct TimingCase {
  const char* name;
  double length;  // seconds of clip
  float pitch;
  double playsFor;  // seconds of real time: length / pitch
};
void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class SilentTiming : public AudioTest, public ::testing::WithParamInterface<TimingCase> {};

// play() before frame 1; frame 1 starts the voice, each later frame advances
// it by 1/60 s x pitch. So after n frames it is (n - 1)/60 x pitch seconds in:
// still playing one frame before length/pitch, stopped one frame after it.
TEST_P(SilentTiming, IsPlayingForLengthOverPitch) {
  const TimingCase& c = GetParam();
  AudioSource& s = source("s", tone(c.length));
  s.pitch = c.pitch;
  s.play();
  const int n = frames(c.playsFor);
  t.step(n);
  EXPECT_TRUE(s.isPlaying()) << "after " << n << " frames";
  EXPECT_NEAR(s.time(), (n - 1) * kDt * c.pitch, 1e-5);
  t.step(2);
  EXPECT_FALSE(s.isPlaying()) << "after " << n + 2 << " frames";
  EXPECT_EQ(s.time(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SilentTiming,
                         ::testing::Values(TimingCase{"one_second", 1.0, 1.0f, 1.0},
                                           TimingCase{"double_pitch", 1.0, 2.0f, 0.5},
                                           TimingCase{"half_pitch", 0.5, 0.5f, 1.0},
                                           TimingCase{"long_clip", 2.0, 1.25f, 1.6},
                                           TimingCase{"short_click", 0.05, 1.0f, 0.05}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioTest, LoopingClipPlaysOnAndWrapsItsTime) {
  AudioSource& s = source("s", tone(1.0));
  s.loop = true;
  s.play();
  t.step(151);  // 150 frames of advance: 2.5 s into a 1 s loop
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.5, 1e-5);
  s.loop = false;  // ends at the end of the pass it is in
  t.step(frames(0.5) + 1);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, PauseHoldsThePlaceAndUnpauseGoesOn) {
  AudioSource& s = source("s", tone(1.0));
  s.play();
  t.step(31);  // 0.5 s in
  s.pause();
  t.step(120);  // 2 s paused: not playing, place kept
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(s.isPaused());
  EXPECT_NEAR(s.time(), 0.5, 1e-5);
  s.unPause();
  t.step(frames(0.5) - 1);  // 0.5 - 1/60 s more: just before the end
  EXPECT_TRUE(s.isPlaying());
  t.step(2);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, PlayRestartsFromTheBeginning) {
  AudioSource& s = source("s", tone(1.0));
  s.play();
  t.step(31);
  s.play();
  t.step(1);
  EXPECT_EQ(s.time(), 0) << "a restarted voice starts again at frame of its play";
  t.step(frames(1.0) - 1);
  EXPECT_TRUE(s.isPlaying());
}

// Time scale 0 is the game's pause. Menu music and interface sounds play on;
// a source that asks to follow the pause holds.
TEST_F(AudioTest, OnlySourcesThatAskFollowTheGamesPause) {
  AudioSource& music = source("music", tone(10.0));
  AudioSource& level = source("level", tone(10.0));
  level.pauseWithGame = true;
  music.play();
  level.play();
  t.step(31);  // both 0.5 s in
  t.clock().setTimeScale(0);
  t.step(60);
  EXPECT_NEAR(music.time(), 1.5, 1e-5);
  EXPECT_NEAR(level.time(), 0.5, 1e-5);
  EXPECT_TRUE(level.isPlaying()) << "held by the game's pause, not stopped";
  t.clock().setTimeScale(1);
  t.step(60);
  EXPECT_NEAR(level.time(), 1.5, 1e-5);
}

TEST_F(AudioTest, ChangingTheClipStopsTheOldOne) {
  AudioSource& s = source("s", tone(5.0));
  s.play();
  t.step(10);
  s.setClip(tone(0.5));
  EXPECT_FALSE(s.isPlaying());
  s.play();
  t.step(frames(0.5) + 2);
  EXPECT_FALSE(s.isPlaying()) << "plays the new clip's length";
}

}  // namespace
}  // namespace audiotest
