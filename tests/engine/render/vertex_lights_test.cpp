#include <gtest/gtest.h>

#include "engine/core/mesh_builder.hpp"
#include "engine/render/light.hpp"
#include "engine/render/vertex_lights.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using namespace engine::render;
using testsupport::TestRuntime;

namespace {

VertexLight point(Vec3 at, Vec3 colour, float range) {
  return {Vec4(at, 0), Vec4(colour, range), Vec4(0, 0, 1, 1)};
}

VertexLight spot(Vec3 at, Vec3 dir, Vec3 colour, float range, float cosHalf) {
  return {Vec4(at, 1), Vec4(colour, range), Vec4(dir, cosHalf)};
}

VertexLight directional(Vec3 dir, Vec3 colour) {
  return {Vec4(0, 0, 0, 2), Vec4(colour, 1), Vec4(dir, 1)};
}

struct LightCase {
  const char* name;
  VertexLight light;
  Vec3 position, normal;
  Vec3 expected;
};

class VertexLightAt : public testing::TestWithParam<LightCase> {};

// The scene shader's lightAt(): colour * max(n.L, 0) * k^2 (* the cone), with
// k = clamp(1 - dist^2 / range^2) and the cone smoothstep(outer, outer + (1 -
// outer) * 0.3, -L.dir); directional lights have L = -dir and no falloff.
TEST_P(VertexLightAt, SumsWhatTheShaderSums) {
  const LightCase& c = GetParam();
  const Vec3 got = vertexLight(c.light, c.position, c.normal);
  EXPECT_NEAR(got.r, c.expected.r, 1e-5f);
  EXPECT_NEAR(got.g, c.expected.g, 1e-5f);
  EXPECT_NEAR(got.b, c.expected.b, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, VertexLightAt,
    testing::Values(
        // 2 m above, range 4: k = 1 - 4/16 = 0.75, k^2 = 0.5625, n.L = 1.
        LightCase{"PointAbove",
                  point({0, 2, 0}, {2, 1, 0.5f}, 4),
                  {0, 0, 0},
                  {0, 1, 0},
                  Vec3(2, 1, 0.5f) * 0.5625f},
        // Same light, the face turned away: n.L < 0.
        LightCase{"PointBehindTheFace",
                  point({0, 2, 0}, {2, 1, 0.5f}, 4),
                  {0, 0, 0},
                  {0, -1, 0},
                  Vec3(0)},
        // 5 m away with range 4: out of reach.
        LightCase{"PointOutOfRange", point({0, 5, 0}, {1, 1, 1}, 4), {0, 0, 0}, {0, 1, 0}, Vec3(0)},
        // At 45 degrees off the normal, 2 m: n.L = 0.7071, k = 1 - 4/16.
        LightCase{"PointAslant",
                  point({std::sqrt(2.0f), std::sqrt(2.0f), 0}, {1, 1, 1}, 4),
                  {0, 0, 0},
                  {0, 1, 0},
                  Vec3(0.70710678f * 0.5625f)},
        // On the spot's axis: the cone gives 1, as the point light.
        LightCase{"SpotOnItsAxis",
                  spot({0, 2, 0}, {0, -1, 0}, {2, 1, 0.5f}, 4, 0.866f),
                  {0, 0, 0},
                  {0, 1, 0},
                  Vec3(2, 1, 0.5f) * 0.5625f},
        // 45 degrees off the axis of a 30-degree half cone: outside.
        LightCase{"SpotOutsideItsCone",
                  spot({0, 2, 0}, {0, -1, 0}, {1, 1, 1}, 8, 0.866f),
                  {2, 0, 0},
                  {0, 1, 0},
                  Vec3(0)},
        // Half cone cos 0.5, soft edge to cos 0.65; at 45 degrees -L.dir =
        // 0.7071 is past it: full cone. 8 m range, dist^2 = 8: k = 0.875,
        // n.L = 0.7071.
        LightCase{"SpotInsideItsSoftEdge",
                  spot({0, 2, 0}, {0, -1, 0}, {1, 1, 1}, 8, 0.5f),
                  {2, 0, 0},
                  {0, 1, 0},
                  Vec3(0.70710678f * 0.875f * 0.875f)},
        // In the soft edge: -L.dir = 0.575 with outer 0.5 and inner 0.65 is
        // t = 0.5, smoothstep 0.5. The vertex on the light's axis plane at
        // distance 1: L = (-0.8182, 0.575, 0) (|L| = 1), the normal along L.
        LightCase{"SpotInItsSoftEdge",
                  spot({0, 0.575f, 0}, {0, -1, 0}, {1, 1, 1}, 2, 0.5f),
                  {0.81815341f, 0, 0},
                  {-0.81815341f, 0.575f, 0},
                  // k = 1 - 1/4 = 0.75, k^2 = 0.5625, n.L = 1, cone 0.5.
                  Vec3(0.5625f * 0.5f)},
        // The moon: no falloff, n.L only. Normal 60 degrees off: 0.5.
        LightCase{"DirectionalFacing",
                  directional({0, -1, 0}, {0.2f, 0.3f, 0.4f}),
                  {50, 3, -9},
                  {0, 1, 0},
                  {0.2f, 0.3f, 0.4f}},
        LightCase{"DirectionalAslant",
                  directional({0, -1, 0}, {0.2f, 0.2f, 0.2f}),
                  {0, 0, 0},
                  {0.8660254f, 0.5f, 0},
                  Vec3(0.1f)}),
    [](const testing::TestParamInfo<LightCase>& i) { return std::string(i.param.name); });

TEST(VertexLights, PackLightTakesTheTransformAndTheLightsSettings) {
  TestRuntime t;
  SceneObject& o = t.create("lamp");
  o.transform().setPositionAndRotation({1, 3, -2}, quatFromEuler({90, 0, 0}));  // looks down
  Light& l = o.addComponent<Light>();
  l.type = LightType::Spot;
  l.color = Color::rgba(1, 0.5f, 0.25f);
  l.intensity = 2;
  l.range = 6;
  l.spotAngle = 120;
  const VertexLight v = packLight(l);
  EXPECT_EQ(Vec3(v.pos), Vec3(1, 3, -2));
  EXPECT_EQ(v.pos.w, 1.0f) << "spot";
  EXPECT_EQ(Vec3(v.color), Vec3(2, 1, 0.5f)) << "colour x intensity";
  EXPECT_EQ(v.color.w, 6.0f);
  EXPECT_NEAR(v.dir.y, -1.0f, 1e-5f) << "pitch 90 looks down";
  EXPECT_NEAR(v.dir.w, 0.5f, 1e-5f) << "cos of half of 120 degrees";
}

TEST(VertexLights, BakeSumsEveryLightAtEveryVertex) {
  // A 2 x 2 floor (4 vertices, normal up) under two point lights.
  std::shared_ptr<Mesh> floor = MeshBuilder().plane({0, 0, 0}, {2, 2}).build();
  ASSERT_EQ(floor->vertices.size(), 4u);
  const std::vector<VertexLight> lights = {point({1, 1, 1}, {1, 0, 0}, 3),
                                           point({-1, 1, -1}, {0, 0, 1}, 3)};
  std::vector<Vec3> baked = {Vec3(7)};  // stale: replaced, not added to
  bakeVertexLights(*floor, lights, baked);
  ASSERT_EQ(baked.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const Vertex& v = floor->vertices[i];
    const Vec3 sum =
        vertexLight(lights[0], v.position, v.normal) + vertexLight(lights[1], v.position, v.normal);
    EXPECT_NEAR(baked[i].r, sum.r, 1e-6f);
    EXPECT_NEAR(baked[i].b, sum.b, 1e-6f);
    EXPECT_EQ(baked[i].g, 0.0f);
  }
  // The corner under the red light: dist^2 = 1 (straight above), k = 1 - 1/9.
  int under = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (floor->vertices[i].position != Vec3(1, 0, 1)) continue;
    EXPECT_NEAR(baked[i].r, (8.0f / 9) * (8.0f / 9), 1e-5f);
    ++under;
  }
  EXPECT_EQ(under, 1);
}

struct HistoryFixture : testing::Test {
  TestRuntime t;
  Light& lamp(Vec3 at) {
    SceneObject& o = t.create("lamp");
    o.transform().setPosition(at);
    return o.addComponent<Light>();
  }
  LightHistory history;
  void frames(int n, const std::vector<Light*>& lights) {
    for (int i = 0; i < n; ++i) history.update(lights);
  }
};

TEST_F(HistoryFixture, ASteadyLampIsBakeableFromTheFirstFrame) {
  Light& l = lamp({0, 2, 0});
  frames(1, {&l});
  EXPECT_TRUE(history.bakeable(&l));
  frames(500, {&l});
  EXPECT_TRUE(history.bakeable(&l));
  EXPECT_FALSE(history.bakeable(nullptr)) << "never seen";
}

TEST_F(HistoryFixture, ALightThatMovedIsLitPerFrameFromThenOn) {
  Light& l = lamp({0, 2, 0});
  frames(3, {&l});
  l.transform().setPosition({0, 2, 0.5f});
  frames(1, {&l});
  EXPECT_FALSE(history.bakeable(&l));
  frames(1000, {&l});
  EXPECT_FALSE(history.bakeable(&l)) << "still once it stopped";
}

TEST_F(HistoryFixture, OneChangeIsAStepTwoCloseChangesMakeItRestless) {
  Light& l = lamp({0, 2, 0});
  frames(5, {&l});
  l.intensity = 0.5f;  // dimmed once (a quest switched it down)
  frames(1, {&l});
  EXPECT_TRUE(history.bakeable(&l)) << "baked again with its new intensity";
  frames(LightHistory::kRestlessFrames + 1, {&l});
  l.color = Color::rgba(1, 0, 0);  // a change long after the first: still steady
  frames(1, {&l});
  EXPECT_TRUE(history.bakeable(&l));
  frames(10, {&l});
  l.range = 3;  // ten frames later: flickering
  frames(1, {&l});
  EXPECT_FALSE(history.bakeable(&l));
}

TEST_F(HistoryFixture, SwitchingOffAndOnTwiceMakesItRestless) {
  Light& l = lamp({0, 2, 0});
  frames(5, {&l});
  frames(3, {});  // off
  frames(1, {&l});
  EXPECT_TRUE(history.bakeable(&l)) << "on again once: baked again";
  frames(3, {});
  frames(1, {&l});
  EXPECT_FALSE(history.bakeable(&l)) << "a flicker by switching";
}

TEST_F(HistoryFixture, ALightGoneForAWhileIsForgotten) {
  Light& a = lamp({0, 2, 0});
  Light& b = lamp({4, 2, 0});
  frames(2, {&a, &b});
  EXPECT_EQ(history.tracked(), 2u);
  frames(static_cast<int>(LightHistory::kRestlessFrames), {&a});
  EXPECT_EQ(history.tracked(), 2u) << "off for a short while: remembered";
  frames(1, {&a});
  EXPECT_EQ(history.tracked(), 1u);
  EXPECT_FALSE(history.bakeable(&b));
}

}  // namespace

namespace {

struct MapCase {
  float spotAngle, fieldOfView;
  int lines, size;
};

TEST(ShadowMapSize, ShowsTheConeHalfAgainAsFinelyAsThePicture) {
  const MapCase cases[] = {
      {42, 64, 240, 256},  // the torch in the game's view: 221 texels wanted
      {30, 64, 240, 256},  // 152 wanted
      {10, 64, 240, 128},  // the smallest map
      {90, 64, 240, 512},  // a wide cone: 576 wanted, held to the largest
      {42, 64, 720, 512},  // a full-resolution picture
  };
  for (const MapCase& c : cases)
    EXPECT_EQ(shadowMapSize(c.spotAngle, c.fieldOfView, c.lines), c.size)
        << c.spotAngle << " degrees in " << c.fieldOfView << " over " << c.lines << " lines";
}

}  // namespace
