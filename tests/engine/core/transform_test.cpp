/*
 * Checks the rotation conventions, how transforms combine along a parent chain, and the parsing of
 * hex colours. Angles are in degrees, with x as pitch and y as yaw. Poses are set in one space and
 * read back in another, mostly within a tolerance, since sines and products of rotations do not
 * come out exact.
 */
#include <gtest/gtest.h>

#include "tests/support/test_world.hpp"

using namespace engine;
using testsupport::TestRuntime;

namespace {
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

struct EulerCase {
  Vec3 euler;
  Vec3 forward;
};

class EulerConventions : public testing::TestWithParam<EulerCase> {};

TEST_P(EulerConventions, RotateForwardAsTheMapSays) {
  // The case {45, 90, 0} fixes the order of the axes: pitch takes +z to (0, -0.707, 0.707), then
  // yaw turns the z part to x. Yaw first would give (1, 0, 0), which a pitch about x leaves alone.
  expectNear(quatFromEuler(GetParam().euler) * kForward, GetParam().forward);
}

// Positive yaw turns +z toward +x; positive pitch turns +z toward -y.
INSTANTIATE_TEST_SUITE_P(Table, EulerConventions,
                         testing::Values(EulerCase{{0, 90, 0}, {1, 0, 0}},
                                         EulerCase{{0, -90, 0}, {-1, 0, 0}},
                                         EulerCase{{90, 0, 0}, {0, -1, 0}},
                                         EulerCase{{-30, 0, 0}, {0, 0.5f, 0.866025f}},
                                         EulerCase{{0, 180, 0}, {0, 0, -1}},
                                         // yaw after pitch: looks down and right
                                         EulerCase{{45, 90, 0}, {0.707107f, -0.707107f, 0}}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Transform, EulerRoundTripsWithinEachRange) {
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(350, 5, 0), Vec3(0, 270, 45), Vec3(80, 100, 200)}) {
    Vec3 back = eulerFromQuat(quatFromEuler(e));
    Quat a = quatFromEuler(e), b = quatFromEuler(back);
    // Compares rotations and not angles, since 350 and -10 degrees are the same turn; abs is
    // needed because q and -q are the same rotation too.
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(Transform, ChildFollowsParentAndSetParentKeepsTheWorldPose) {
  TestRuntime t;
  SceneObject& body = t.create("Body");
  SceneObject& cam = t.create("Camera", &body);
  cam.transform().setLocalPosition({0, 1.6f, 0});
  body.transform().setPosition({5, 0, 5});
  body.transform().setEulerAngles({0, 90, 0});
  expectNear(cam.transform().position(), {5, 1.6f, 5});
  expectNear(cam.transform().forward(), {1, 0, 0});

  SceneObject& hand = t.create("Hand");
  hand.transform().setPosition({1, 1, 1});
  hand.setParent(&cam, true);
  // Passing true keeps the world position, so the local one has to absorb the camera's offset and
  // yaw.
  expectNear(hand.transform().position(), {1, 1, 1});
  hand.setParent(nullptr, false);
  expectNear(hand.transform().position(), hand.transform().localPosition());
}

TEST(Transform, RotateSelfVersusWorldAndLookAt) {
  TestRuntime t;
  SceneObject& o = t.create("O");
  o.transform().setEulerAngles({30, 0, 0});
  // Pitch alone gives forward (0, -0.5, 0.866), and the world yaw carries its z part to x. A yaw
  // about the object's own tilted axis would give (1, 0, 0) instead.
  o.transform().rotate(Vec3(0, 90, 0), Space::World);
  // World yaw of a pitched object keeps the pitch: forward goes right and down.
  expectNear(o.transform().forward(), {0.866025f, -0.5f, 0});
  o.transform().setPosition({0, 0, 0});
  o.transform().lookAt({0, 0, -10});
  expectNear(o.transform().forward(), {0, 0, -1});
  expectNear(o.transform().up(), {0, 1, 0});
}

TEST(Transform, PointsAndDirectionsBetweenSpaces) {
  TestRuntime t;
  SceneObject& o = t.create("O");
  o.transform().setPosition({1, 2, 3});
  o.transform().setEulerAngles({0, 90, 0});
  o.transform().setLocalScale({2, 2, 2});
  // Scale, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then (3,
  // 2, 3). The direction below takes the rotation only and keeps its length of 1.
  Vec3 p = o.transform().transformPoint({0, 0, 1});
  expectNear(p, {3, 2, 3});
  expectNear(o.transform().inverseTransformPoint(p), {0, 0, 1});
  expectNear(o.transform().transformDirection({0, 0, 1}), {1, 0, 0});
}

TEST(Transform, VersionChangesWithAParentMove) {
  TestRuntime t;
  SceneObject& p = t.create("P");
  SceneObject& c = t.create("C", &p);
  uint32_t v = c.transform().version();
  (void)c.transform().position();
  // The child's local pose stays untouched, yet its world pose changes, and its version has to
  // show that.
  p.transform().setPosition({1, 0, 0});
  EXPECT_NE(c.transform().version(), v);
}

TEST(Color, ParsesHexAndRefusesJunk) {
  Color c;
  ASSERT_TRUE(Color::parseHex("#ff8000", c));
  EXPECT_FLOAT_EQ(c.r, 1);
  // 0x80 is 128, and 128 / 255 = 0.50196. Six digits leave alpha at 1; with eight, the last pair
  // sets it.
  EXPECT_NEAR(c.g, 0.50196f, 1e-4f);
  EXPECT_FLOAT_EQ(c.a, 1);
  ASSERT_TRUE(Color::parseHex("#00000080", c));
  EXPECT_NEAR(c.a, 0.50196f, 1e-4f);
  EXPECT_FALSE(Color::parseHex("ff8000", c));
  EXPECT_FALSE(Color::parseHex("#ff80", c));
  EXPECT_FALSE(Color::parseHex("#gg8000", c));
}
