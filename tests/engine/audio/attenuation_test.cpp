// Loudness by distance, as the source reports it (the gain the mixer is given).
#include "tests/engine/audio/audio_fixture.hpp"

namespace audiotest {
namespace {

struct DistanceCase {
  const char* name;
  RolloffMode mode;
  float minDistance, maxDistance, rolloff, blend, volume;
  float distance;
  float gain;  // expected, derived in the comment of each row
};
void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }

class Attenuation : public AudioTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(Attenuation, GainReportedBySourceFollowsDistance) {
  const DistanceCase& c = GetParam();
  listener({0, 1.7f, 0});
  // Straight ahead of the listener; the yaw of the listener must not matter.
  AudioSource& s = source("s", tone(5.0), {0, 1.7f, c.distance});
  s.spatialBlend = c.blend;
  s.rolloffMode = c.mode;
  s.minDistance = c.minDistance;
  s.maxDistance = c.maxDistance;
  s.rolloff = c.rolloff;
  s.volume = c.volume;
  s.play();
  t.step(1);
  EXPECT_NEAR(s.gain(), c.gain, 1e-6f);
}

constexpr auto Log = RolloffMode::Logarithmic;
constexpr auto Lin = RolloffMode::Linear;

INSTANTIATE_TEST_SUITE_P(
    Table, Attenuation,
    ::testing::Values(
        // Logarithmic, min 1, max 20: min / distance, 1 inside min, flat past max.
        DistanceCase{"log_inside_min", Log, 1, 20, 1, 1, 1, 0.5f, 1.0f},
        DistanceCase{"log_at_min", Log, 1, 20, 1, 1, 1, 1.0f, 1.0f},
        DistanceCase{"log_2m", Log, 1, 20, 1, 1, 1, 2.0f, 0.5f},
        DistanceCase{"log_4m", Log, 1, 20, 1, 1, 1, 4.0f, 0.25f},
        DistanceCase{"log_at_max", Log, 1, 20, 1, 1, 1, 20.0f, 0.05f},
        DistanceCase{"log_past_max_is_flat", Log, 1, 20, 1, 1, 1, 40.0f, 0.05f},
        // min 2: 2 / 8.
        DistanceCase{"log_min2_8m", Log, 2, 50, 1, 1, 1, 8.0f, 0.25f},
        // Rolloff 2: min / (min + 2 (d - min)) = 1 / (1 + 2 x 2) at 3 m.
        DistanceCase{"log_rolloff2_3m", Log, 1, 20, 2, 1, 1, 3.0f, 0.2f},
        // Linear, min 1, max 11: (11 - d) / 10.
        DistanceCase{"lin_at_min", Lin, 1, 11, 1, 1, 1, 1.0f, 1.0f},
        DistanceCase{"lin_3_5m", Lin, 1, 11, 1, 1, 1, 3.5f, 0.75f},
        DistanceCase{"lin_6m", Lin, 1, 11, 1, 1, 1, 6.0f, 0.5f},
        DistanceCase{"lin_at_max_is_silent", Lin, 1, 11, 1, 1, 1, 11.0f, 0.0f},
        DistanceCase{"lin_past_max_is_silent", Lin, 1, 11, 1, 1, 1, 30.0f, 0.0f},
        // Volume multiplies: 0.5 x (1 / 2).
        DistanceCase{"volume_half_2m", Log, 1, 20, 1, 1, 0.5f, 2.0f, 0.25f},
        // 2D ignores distance; half blend is halfway: 1 + 0.5 (0.25 - 1).
        DistanceCase{"blend0_4m", Log, 1, 20, 1, 0, 1, 4.0f, 1.0f},
        DistanceCase{"blend_half_4m", Log, 1, 20, 1, 0.5f, 1, 4.0f, 0.625f},
        DistanceCase{"blend_half_lin_past_max", Lin, 1, 11, 1, 0.5f, 0.8f, 30.0f, 0.4f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioTest, GainFollowsTheListenerAsItMoves) {
  AudioListener& ears = listener();
  AudioSource& s = source("s", tone(5.0), {3, 0, 4});  // 5 m from the origin
  s.spatialBlend = 1;
  s.play();
  t.step(1);
  EXPECT_NEAR(s.gain(), 0.2f, 1e-6f);       // 1 / 5
  ears.transform().setPosition({3, 0, 2});  // 2 m away now
  t.step(1);
  EXPECT_NEAR(s.gain(), 0.5f, 1e-6f);
}

TEST_F(AudioTest, WithoutListenerSoundsAreHeardFromTheOrigin) {
  AudioSource& s = source("s", tone(5.0), {0, 0, 4});
  s.spatialBlend = 1;
  s.play();
  t.step(1);
  EXPECT_NEAR(s.gain(), 0.25f, 1e-6f);
}

TEST_F(AudioTest, OneShotAtAPointIsAttenuatedAndOutlivesItsCaller) {
  listener();
  SceneObject& door = t.create("door");
  door.transform().setPosition({0, 0, 4});
  playClipAtPoint(t.scene(), tone(1.0), door.transform().position(), 0.8f);
  t.scene().ctx().world.destroy(door);
  t.step(1);
  auto* sys = t.scene().findSystem<AudioSystem>();
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(sys->pointVoiceCount(), 1u);
  EXPECT_EQ(device.stats().mixed, 1);
  t.step(frames(1.0) - 1);
  EXPECT_EQ(sys->pointVoiceCount(), 1u) << "still playing after its object is gone";
  t.step(2);
  EXPECT_EQ(sys->pointVoiceCount(), 0u);
}

}  // namespace
}  // namespace audiotest
