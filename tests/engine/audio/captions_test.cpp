// Captions of audible sounds, with their direction from the listener.
#include "tests/engine/audio/audio_fixture.hpp"

namespace audiotest {
namespace {

// Plays captioned clips on the silent device and checks what the device lists afterwards: text,
// direction, azimuth, distance, gain and age. The tests switch captions on first, apart from the
// one that checks the default. Rows of DirectionCase drive one parameterised test, which turns the
// listener and places a single sound. The other tests build their sources straight from the
// AudioTest fixture and step the runtime before they read the list.
struct DirectionCase {
  const char* name;
  float listenerYaw;  // degrees, right-positive
  Vec3 at;            // where the sound is
  CaptionDirection direction;
  float azimuth;  // expected degrees
};
// googletest finds this by argument type and prints the row's name in a failure instead of the
// struct's raw bytes.
void PrintTo(const DirectionCase& c, std::ostream* os) { *os << c.name; }

// AudioTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CaptionDirections : public AudioTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(CaptionDirections, CaptionSaysWhereTheSoundIs) {
  const DirectionCase& c = GetParam();
  device.setCaptionsEnabled(true);
  listener(Vec3(0), c.listenerYaw);
  AudioSource& s = source("s", tone(2.0, 44100, "[footsteps]"), c.at);
  s.spatialBlend = 1;
  s.play();
  t.step(1);
  ASSERT_EQ(device.captions().size(), 1u);
  const Caption& cap = device.captions()[0];
  EXPECT_EQ(cap.text, "[footsteps]");
  EXPECT_TRUE(cap.positional);
  EXPECT_EQ(cap.direction, c.direction) << captionDirectionName(cap.direction);
  // Straight behind is expected as +180, not -180, and the diagonal as atan(3 / 4) = 36.87
  // degrees.
  EXPECT_NEAR(cap.azimuth, c.azimuth, 1e-3f);
  // One value serves the whole table because its rows all lie 5 from the origin, the diagonal by
  // sqrt(9 + 16) = 5.
  EXPECT_NEAR(cap.distance, 5.0f, 1e-4f);
}

// Left-handed, y up: facing +z, +x is on the right. Yawed 90 degrees right the
// listener faces +x, and +z is then on its left.
INSTANTIATE_TEST_SUITE_P(
    Table, CaptionDirections,
    ::testing::Values(DirectionCase{"ahead", 0, {0, 0, 5}, CaptionDirection::Ahead, 0},
                      DirectionCase{"right", 0, {5, 0, 0}, CaptionDirection::Right, 90},
                      DirectionCase{"left", 0, {-5, 0, 0}, CaptionDirection::Left, -90},
                      DirectionCase{"behind", 0, {0, 0, -5}, CaptionDirection::Behind, 180},
                      DirectionCase{"turned_ahead", 90, {5, 0, 0}, CaptionDirection::Ahead, 0},
                      DirectionCase{"turned_left", 90, {0, 0, 5}, CaptionDirection::Left, -90},
                      DirectionCase{
                          "front_right_diagonal", 0, {3, 0, 4}, CaptionDirection::Ahead, 36.8699f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioTest, CaptionsAreOffByDefault) {
  AudioSource& s = source("s", tone(1.0, 44100, "[phone rings]"));
  s.play();
  t.step(1);
  EXPECT_FALSE(device.captionsEnabled());
  EXPECT_TRUE(device.captions().empty());
}

TEST_F(AudioTest, SourceCaptionWinsAndTwoDSoundsAreAround) {
  device.setCaptionsEnabled(true);
  AudioSource& s = source("music", tone(1.0, 44100, "[music]"));
  s.caption = "[tense music]";
  s.play();
  t.step(1);
  ASSERT_EQ(device.captions().size(), 1u);
  EXPECT_EQ(device.captions()[0].text, "[tense music]");
  EXPECT_FALSE(device.captions()[0].positional);
  EXPECT_EQ(device.captions()[0].direction, CaptionDirection::Around);
}

TEST_F(AudioTest, CaptionLingersBrieflyAfterItsSoundEnds) {
  device.setCaptionsEnabled(true);
  AudioSource& s = source("ui", tone(0.1, 44100, "[click]"));
  s.play();
  // Two frames past the tone's length let the source stop, while the caption is still within its
  // linger time.
  t.step(frames(0.1) + 2);
  ASSERT_FALSE(s.isPlaying());
  ASSERT_EQ(device.captions().size(), 1u) << "still readable";
  EXPECT_GT(device.captions()[0].age, 0);
  t.step(frames(AudioDevice::kCaptionLinger) + 1);
  EXPECT_TRUE(device.captions().empty());
}

TEST_F(AudioTest, InaudibleAndDuplicateSoundsGiveOneCaption) {
  device.setCaptionsEnabled(true);
  listener();
  auto steps = tone(2.0, 44100, "[footsteps]");
  AudioSource& near = source("near", steps, {0, 0, 2});
  AudioSource& far = source("far", steps, {0, 0, -4});
  AudioSource& gone = source("gone", tone(2.0, 44100, "[distant glass]"), {0, 0, 200});
  for (AudioSource* s : {&near, &far, &gone}) {
    s->spatialBlend = 1;
    s->play();
  }
  t.step(1);
  ASSERT_EQ(device.captions().size(), 1u) << "1/200 is below the caption threshold";
  EXPECT_EQ(device.captions()[0].direction, CaptionDirection::Ahead) << "the louder one speaks";
  // This is 1/2, from the near source at distance 2. The far one would give 1/4, so gains of equal
  // captions are not summed to 0.75.
  EXPECT_NEAR(device.captions()[0].gain, 0.5f, 1e-6f);
}

}  // namespace
}  // namespace audiotest
