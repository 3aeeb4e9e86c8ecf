// Curve sampling: linear, cubic (automatic and given slopes), steps, holds,
// and the value forms a clip file may use.
#include "tests/engine/anim/anim_fixture.hpp"

using namespace animtest;

namespace {

// The first curve of a clip with one float curve on TestLamp.intensity.
std::shared_ptr<AnimClip> intensityClip(const std::string& keys) {
  return clipFrom(R"({"curves": [{"component": "TestLamp", "property": "intensity", "keys": )" +
                  keys + "}]}");
}

float at(const AnimClip& clip, float t) {
  float v[4];
  clip.curves[0].sample(t, v);
  return v[0];
}

}  // namespace

TEST(Curve, LinearKeysInterpolateAndHoldOutsideTheirRange) {
  auto clip = intensityClip(R"([{"time": 1, "value": 2}, {"time": 3, "value": 6}])");
  ASSERT_TRUE(clip);
  EXPECT_FLOAT_EQ(at(*clip, 0), 2);     // before the first key: its value
  EXPECT_FLOAT_EQ(at(*clip, 1.5f), 3);  // 2 + (6 - 2) * 0.25
  EXPECT_FLOAT_EQ(at(*clip, 3), 6);
  EXPECT_FLOAT_EQ(clip->length, 3);  // no "length": the last key
}

TEST(Curve, TwoCubicKeysEaseInAndOut) {
  // End keys get flat slopes, so the segment is the Hermite h01 basis:
  // at s = 0.25, -2s^3 + 3s^2 = -0.03125 + 0.1875 = 0.15625 (linear would be 0.25).
  auto clip = clipFrom(R"({"curves": [{"component": "TestLamp", "property": "intensity",
    "interp": "cubic", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}]})");
  ASSERT_TRUE(clip);
  EXPECT_FLOAT_EQ(at(*clip, 0.25f), 0.15625f);
  EXPECT_FLOAT_EQ(at(*clip, 0.5f), 0.5f);
}

TEST(Curve, CubicInteriorKeysTakeTheSlopeOfTheirNeighbours) {
  // Key 1's slope is (4 - 0) / (2 - 0) = 2; key 0's is flat. At t = 0.5 (s = 0.5):
  // h01 * 1 + h11 * 1 * 2 = 0.5 + (-0.125) * 2 = 0.25.
  auto clip = clipFrom(R"({"curves": [{"component": "TestLamp", "property": "intensity",
    "interp": "cubic",
    "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}, {"time": 2, "value": 4}]}]})");
  ASSERT_TRUE(clip);
  EXPECT_FLOAT_EQ(at(*clip, 0.5f), 0.25f);
}

TEST(Curve, GivenTangentsOverrideTheAutomaticOnes) {
  // out slope 2 at key 0: h10 * span * 2 = 0.125 * 1 * 2 = 0.25 at s = 0.5.
  auto clip = clipFrom(R"({"curves": [{"component": "TestLamp", "property": "intensity",
    "interp": "cubic",
    "keys": [{"time": 0, "value": 0, "outTangent": 2}, {"time": 1, "value": 0}]}]})");
  ASSERT_TRUE(clip);
  EXPECT_FLOAT_EQ(at(*clip, 0.5f), 0.25f);
}

TEST(Curve, ALoopingCurveWrapsItsEndSlopes) {
  // Keys 0 -> 1 -> -1 -> 0 over 2 s, looping: key 0's slope wraps round to
  // (v1 - v2) / ((0.5 - 0) + (2 - 1.5)) = (1 - -1) / 1 = 2; key 1's is
  // (-1 - 0) / 1.5. At t = 0.25 (s = 0.5, span 0.5):
  // h10 * 0.5 * 2 + h01 * 1 + h11 * 0.5 * (-2/3) = 0.125 + 0.5 + 0.0416667.
  auto clip = clipFrom(R"({"length": 2, "wrap": "loop", "curves": [{"component": "TestLamp",
    "property": "intensity", "interp": "cubic", "keys": [{"time": 0, "value": 0},
    {"time": 0.5, "value": 1}, {"time": 1.5, "value": -1}, {"time": 2, "value": 0}]}]})");
  ASSERT_TRUE(clip);
  EXPECT_NEAR(at(*clip, 0.25f), 0.6666667f, 1e-6);
}

TEST(Curve, ConstantKeysStepAtTheNextKey) {
  auto clip = clipFrom(R"({"curves": [{"component": "TestLamp", "property": "intensity",
    "interp": "constant", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 5}]}]})");
  ASSERT_TRUE(clip);
  EXPECT_FLOAT_EQ(at(*clip, 0.99f), 0);
  EXPECT_FLOAT_EQ(at(*clip, 1), 5);
}

TEST(Curve, BoolAndIntFieldsAreSteps) {
  auto clip = clipFrom(R"({"curves": [
    {"component": "TestLamp", "property": "lit", "keys": [{"time": 0, "value": false}, {"time": 1, "value": true}]},
    {"component": "TestLamp", "property": "mode", "keys": [{"time": 0, "value": "off"}, {"time": 1, "value": "blink"}]}]})");
  ASSERT_TRUE(clip);
  EXPECT_TRUE(clip->curves[0].discrete);
  EXPECT_EQ(clip->curves[0].interps[0], Interp::Constant);
  float v[4];
  clip->curves[1].sample(1, v);
  EXPECT_FLOAT_EQ(v[0], 2);  // "blink" is 2
}

TEST(Curve, ColoursReadAsHexOrLists) {
  auto clip = clipFrom(R"({"curves": [{"component": "TestLamp", "property": "color",
    "keys": [{"time": 0, "value": "#ff000080"}, {"time": 1, "value": [0, 1, 0]}]}]})");
  ASSERT_TRUE(clip);
  float v[4];
  clip->curves[0].sample(0, v);
  EXPECT_FLOAT_EQ(v[0], 1);
  EXPECT_FLOAT_EQ(v[3], 128.0f / 255.0f);
  clip->curves[0].sample(1, v);
  EXPECT_FLOAT_EQ(v[1], 1);
  EXPECT_FLOAT_EQ(v[3], 1);  // three numbers: opaque
}

TEST(Curve, QuaternionKeysAreNormalised) {
  auto clip = clipFrom(R"({"length": 1, "curves": [{"property": "quaternion",
    "keys": [{"time": 0, "value": [0, 0, 0, 2]}]}]})");
  ASSERT_TRUE(clip);
  float v[4];
  clip->curves[0].sample(0, v);
  EXPECT_FLOAT_EQ(v[3], 1);
}

TEST(Clip, EventsAreSortedByTime) {
  auto clip = clipFrom(R"({"length": 1, "curves": [], "events": [
    {"at": 0.75, "method": "mark", "arg": 2}, {"at": 0.25, "method": "say", "arg": "hi"}]})");
  ASSERT_TRUE(clip);
  ASSERT_EQ(clip->events.size(), 2u);
  EXPECT_EQ(clip->events[0].method, "say");
  EXPECT_EQ(*clip->events[0].arg.as<std::string>(), "hi");
  EXPECT_EQ(*clip->events[1].arg.as<int64_t>(), 2);
}
