// Bake and path queries on small scenes built in code.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/nav/nav_fixtures.hpp"
#include "tests/support/test_world.hpp"

using namespace navtest;
using testsupport::TestRuntime;

namespace {

// Where a path crosses the plane x = `x` (first crossing), if it does.
bool crossingAtX(const NavPath& p, float x, Vec3& out) {
  for (size_t i = 1; i < p.corners.size(); ++i) {
    const Vec3 a = p.corners[i - 1], b = p.corners[i];
    if ((a.x - x) * (b.x - x) <= 0 && a.x != b.x) {
      out = glm::mix(a, b, (x - a.x) / (b.x - a.x));
      return true;
    }
  }
  return false;
}

float horizontalDistance(const Vec3& a, const Vec3& b) {
  return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

// Does the segment a-b pass over the rectangle [minX, maxX] x [minZ, maxZ]?
bool segmentCrossesRect(const Vec3& a, const Vec3& b, float minX, float maxX, float minZ,
                        float maxZ) {
  for (int i = 0; i <= 100; ++i) {
    const Vec3 p = glm::mix(a, b, static_cast<float>(i) / 100.0f);
    if (p.x > minX && p.x < maxX && p.z > minZ && p.z < maxZ) return true;
  }
  return false;
}

}  // namespace

TEST(NavBake, FloorWithObstacleBakesAndTheWorldAnswersPaths) {
  TestRuntime t;
  addSettings(t.scene());
  addFloor(t.scene(), "Floor", 0, 0, 20, 20);
  NavBakeResult r = bakeNow(t.scene());
  ASSERT_EQ(r.status, BakeStatus::Baked) << r.message;
  EXPECT_GT(r.data->polygons, 0);
  EXPECT_EQ(r.skippedTriangles, 0);
  // The mesh keeps the agent radius (2 cells) from the floor's edge, plus the
  // outermost cell, a ledge: 10 - 0.4 - 0.2 = 9.4 from the centre.
  EXPECT_NEAR(r.data->bounds.max.x, 9.4f, 0.01f);
  EXPECT_NEAR(r.data->bounds.min.z, -9.4f, 0.01f);
  EXPECT_TRUE(t.scene().system<NavWorld>().hasMesh());
}

TEST(NavPath, GoesAroundAWallWithTheAgentsClearance) {
  TestRuntime t;
  addSettings(t.scene());
  addFloor(t.scene(), "Floor", 0, 0, 20, 20);
  // A wall 1 m thick and 8 m long across the straight line from start to end.
  addSource(t.scene(), "Wall", {0, 1, 0}, {1, 2, 8}, NavArea::NotWalkable);
  ASSERT_TRUE(bakeNow(t.scene()).ok());

  NavPath p = t.scene().system<NavWorld>().calculatePath({-5, 0, 0}, {5, 0, 0});
  ASSERT_EQ(p.status, PathStatus::Complete);
  ASSERT_GE(p.corners.size(), 3u);
  EXPECT_LT(horizontalDistance(p.corners.front(), {-5, 0, 0}), 0.01f);
  EXPECT_LT(horizontalDistance(p.corners.back(), {5, 0, 0}), 0.01f);
  // Around an end of the wall: the voxels cover every cell the wall touches
  // (x -0.6..0.6, z up to 4.0 or 4.2) and the radius takes 2 cells more, so
  // (-5,0) -> (-1, 4.4..4.6) -> (1, 4.4..4.6) -> (5,0): 2 * sqrt(4^2 + 4.4^2) + 2
  // = 13.89 to 14.19 m. The outline is simplified within 1.3 cells (0.26 m).
  EXPECT_NEAR(p.length, 14.04f, 0.45f);
  for (size_t i = 1; i < p.corners.size(); ++i)
    EXPECT_FALSE(segmentCrossesRect(p.corners[i - 1], p.corners[i], -0.5f, 0.5f, -4, 4))
        << "segment " << i << " crosses the wall";
}

TEST(NavPath, ADoorThatIsNotASourceDoesNotCutTheMesh) {
  TestRuntime t;
  addSettings(t.scene());
  addFloor(t.scene(), "Floor", 0, 0, 20, 20);
  // A wall across the floor at x = 0 with a 1.4 m doorway at z -0.7..0.7.
  addSource(t.scene(), "WallNorth", {0, 1.5f, 5.35f}, {0.2f, 3, 9.3f}, NavArea::NotWalkable);
  addSource(t.scene(), "WallSouth", {0, 1.5f, -5.35f}, {0.2f, 3, 9.3f}, NavArea::NotWalkable);
  // The door fills the doorway, closed; it only has a mesh, no NavMeshSource.
  addBox(t.scene(), "Door", {0, 1, 0}, {0.1f, 2, 1.4f});
  ASSERT_TRUE(bakeNow(t.scene()).ok());

  NavPath p = t.scene().system<NavWorld>().calculatePath({-5, 0, 0}, {5, 0, 0});
  ASSERT_EQ(p.status, PathStatus::Complete);
  // Straight through the doorway.
  EXPECT_NEAR(p.length, 10.0f, 0.01f);
}

class NavTwoFloors : public testing::TestWithParam<Connector> {};

TEST(NavPath, ADoorUnderAWalkableLevelIsLeftOutByADisabledSource) {
  TestRuntime t;
  addSettings(t.scene());
  SceneObject& level = addFloor(t.scene(), "Level", 0, 0, 20, 20);
  addSource(t.scene(), "WallNorth", {0, 1.5f, 5.35f}, {0.2f, 3, 9.3f}, NavArea::NotWalkable);
  addSource(t.scene(), "WallSouth", {0, 1.5f, -5.35f}, {0.2f, 3, 9.3f}, NavArea::NotWalkable);
  SceneObject& door = addBox(t.scene(), "Door", {0, 1, 0}, {0.1f, 2, 1.4f}, &level);
  door.addComponent<NavMeshSource>().setEnabled(false);
  ASSERT_TRUE(bakeNow(t.scene()).ok());
  NavPath p = t.scene().system<NavWorld>().calculatePath({-5, 0, 0}, {5, 0, 0});
  ASSERT_EQ(p.status, PathStatus::Complete);
  EXPECT_NEAR(p.length, 10.0f, 0.01f);
}

TEST_P(NavTwoFloors, PathFromTheGroundToTheUpperFloorClimbsTheConnector) {
  TestRuntime t;
  buildTwoFloors(t.scene(), GetParam());
  ASSERT_TRUE(bakeNow(t.scene()).ok());
  NavWorld& nav = t.scene().system<NavWorld>();

  NavPath p = nav.calculatePath({-8, 0, 3}, {8, 3, 3});
  ASSERT_EQ(p.status, PathStatus::Complete);
  // Ends on the upper floor.
  EXPECT_NEAR(p.corners.back().y, 3.0f, 0.01f);
  // The only way up is the strip z -4..-2: the path crosses x = 0, half way up
  // the connector, inside it and well above the ground.
  Vec3 mid;
  ASSERT_TRUE(crossingAtX(p, 0, mid));
  EXPECT_GE(mid.z, -4.0f);
  EXPECT_LE(mid.z, -2.0f);
  EXPECT_GT(mid.y, 1.0f);
  // And back down: the same way, the same length.
  NavPath back = nav.calculatePath({8, 3, 3}, {-8, 0, 3});
  ASSERT_EQ(back.status, PathStatus::Complete);
  EXPECT_NEAR(back.length, p.length, 0.05f);
}

TEST_P(NavTwoFloors, APointAboveTheUpperFloorFindsItNotTheGroundBelow) {
  TestRuntime t;
  buildTwoFloors(t.scene(), GetParam());
  ASSERT_TRUE(bakeNow(t.scene()).ok());
  // 1 m above the upper floor, 4 m above the ground under it: the upper floor is nearer.
  NavPoint on = t.scene().system<NavWorld>().nearestPoint({6, 4, 0}, 2.0f);
  ASSERT_TRUE(on.found);
  EXPECT_NEAR(on.position.y, 3.0f, 0.01f);
  EXPECT_NEAR(on.distance, 1.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Connectors, NavTwoFloors,
                         testing::Values(Connector::Stairs, Connector::Ramp),
                         [](const auto& info) { return std::string(connectorName(info.param)); });

// A box taller than the agent can climb: its top is an island when walkable.
struct IslandCase {
  const char* name;
  NavArea boxArea;
  bool asChildOfWalkableLevel;  // the box under a walkable "Level" with its own source
  bool topIsMesh;
};

class NavIsland : public testing::TestWithParam<IslandCase> {};

TEST_P(NavIsland, TallBoxTopIsAnIslandOnlyWhenWalkable) {
  const IslandCase& c = GetParam();
  TestRuntime t;
  addSettings(t.scene());
  SceneObject& floor = addFloor(t.scene(), "Level", 0, 0, 20, 20);
  // 3 x 3 m, 1.5 m high: far above the 0.4 m climb.
  SceneObject& box = c.asChildOfWalkableLevel
                         ? addBox(t.scene(), "Wardrobe", {4, 0.75f, 0}, {3, 1.5f, 3}, &floor)
                         : addBox(t.scene(), "Wardrobe", {4, 0.75f, 0}, {3, 1.5f, 3});
  if (c.asChildOfWalkableLevel) floor.getComponent<NavMeshSource>()->includeChildren = true;
  if (!c.asChildOfWalkableLevel || c.boxArea != NavArea::Walkable)
    box.addComponent<NavMeshSource>().area = c.boxArea;
  ASSERT_TRUE(bakeNow(t.scene()).ok());
  NavWorld& nav = t.scene().system<NavWorld>();

  // On the top, near its -x side: the floor beside that side is the nearest ground.
  const Vec3 top(3, 1.5f, 0);
  EXPECT_EQ(nav.nearestPoint(top, 0.3f).found, c.topIsMesh);
  NavPath p = nav.calculatePath({-5, 0, 0}, top, Vec3(0.3f));
  if (c.topIsMesh) {
    // Seen, but out of reach: the path stops on the floor beside the box.
    ASSERT_EQ(p.status, PathStatus::Partial);
    EXPECT_NEAR(p.corners.back().y, 0.0f, 0.01f);
    // Beside the box (x 2.5..5.5, z -1.5..1.5): its footprint grown by the
    // radius and a cell, where the floor's mesh ends.
    const Vec3 end = p.corners.back();
    EXPECT_TRUE(end.x > 1.8f && end.x < 6.2f && end.z > -2.2f && end.z < 2.2f)
        << end.x << ", " << end.z;
    EXPECT_FALSE(end.x > 2.5f && end.x < 5.5f && end.z > -1.5f && end.z < 1.5f);
  } else {
    EXPECT_EQ(p.status, PathStatus::EndOffMesh);
    EXPECT_TRUE(p.corners.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Areas, NavIsland,
    testing::Values(IslandCase{"WalkableBox", NavArea::Walkable, false, true},
                    IslandCase{"WalkableChildOfLevel", NavArea::Walkable, true, true},
                    IslandCase{"NotWalkableBox", NavArea::NotWalkable, false, false},
                    IslandCase{"NotWalkableChildOverridesLevel", NavArea::NotWalkable, true,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavPath, PathToASeparatePlatformIsPartialAndEndsAtTheNearestReachablePoint) {
  TestRuntime t;
  addSettings(t.scene());
  addFloor(t.scene(), "Floor", 0, 0, 10, 10);    // x -5..5
  addFloor(t.scene(), "Platform", 10, 0, 4, 4);  // x 8..12: a 3 m gap
  ASSERT_TRUE(bakeNow(t.scene()).ok());
  NavPath p = t.scene().system<NavWorld>().calculatePath({0, 0, 0}, {10, 0, 0});
  ASSERT_EQ(p.status, PathStatus::Partial);
  EXPECT_TRUE(p.found());
  // The floor's mesh ends the radius (2 cells) before its edge at x = 5, level
  // with the platform's centre: 4.6.
  EXPECT_NEAR(p.corners.back().x, 4.6f, 0.01f);
  EXPECT_NEAR(p.corners.back().z, 0.0f, 0.01f);
  EXPECT_NEAR(p.length, 4.6f, 0.01f);
}

struct OffMeshCase {
  const char* name;
  bool baked;
  Vec3 from, to;
  PathStatus expected;
};

class NavOffMesh : public testing::TestWithParam<OffMeshCase> {};

TEST_P(NavOffMesh, QueriesAwayFromTheMeshSayWhichEndIsOff) {
  const OffMeshCase& c = GetParam();
  TestRuntime t;
  addSettings(t.scene());
  addFloor(t.scene(), "Floor", 0, 0, 10, 10);
  if (c.baked) {
    ASSERT_TRUE(bakeNow(t.scene()).ok());
  }
  NavPath p = t.scene().system<NavWorld>().calculatePath(c.from, c.to);
  EXPECT_EQ(p.status, c.expected);
  EXPECT_TRUE(p.corners.empty());
  EXPECT_EQ(p.length, 0);
}

// The search box reaches 2 m sideways and 4 m up or down (kDefaultSearchExtents).
INSTANTIATE_TEST_SUITE_P(
    Ends, NavOffMesh,
    testing::Values(
        OffMeshCase{"NoMesh", false, {0, 0, 0}, {1, 0, 1}, PathStatus::NoMesh},
        OffMeshCase{"StartHigh", true, {0, 4.5f, 0}, {1, 0, 1}, PathStatus::StartOffMesh},
        OffMeshCase{"EndFar", true, {0, 0, 0}, {9, 0, 0}, PathStatus::EndOffMesh},
        OffMeshCase{"StartNaN", true, {NAN, 0, 0}, {1, 0, 1}, PathStatus::StartOffMesh}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavQuery, NearestPointHonoursTheSearchDistance) {
  TestRuntime t;
  addSettings(t.scene());
  addFloor(t.scene(), "Floor", 0, 0, 10, 10);
  ASSERT_TRUE(bakeNow(t.scene()).ok());
  NavWorld& nav = t.scene().system<NavWorld>();
  NavPoint near = nav.nearestPoint({1, 0.5f, 2}, 1.0f);
  ASSERT_TRUE(near.found);
  EXPECT_NEAR(near.position.x, 1.0f, 1e-4f);
  EXPECT_NEAR(near.position.y, 0.0f, 0.01f);
  EXPECT_NEAR(near.distance, 0.5f, 0.01f);
  EXPECT_FALSE(nav.nearestPoint({1, 0.5f, 2}, 0.3f).found);
  // Beside the floor: the mesh ends 0.6 m inside its edge (the radius and the
  // ledge cell), at x = 4.4, 1.6 m from x = 6.
  NavPoint edge = nav.nearestPoint({6, 0, 0}, 2.0f);
  ASSERT_TRUE(edge.found);
  EXPECT_NEAR(edge.position.x, 4.4f, 0.01f);
  EXPECT_FALSE(nav.nearestPoint({6, 0, 0}, 1.0f).found);
}

TEST(NavQuery, RaycastStopsAtTheWallAndRunsFreeAlongIt) {
  TestRuntime t;
  addSettings(t.scene());
  addFloor(t.scene(), "Floor", 0, 0, 20, 20);
  addSource(t.scene(), "Wall", {0, 1, 0}, {1, 2, 8}, NavArea::NotWalkable);
  ASSERT_TRUE(bakeNow(t.scene()).ok());
  NavWorld& nav = t.scene().system<NavWorld>();

  NavRayHit hit = nav.raycast({-5, 0, 0}, {5, 0, 0});
  ASSERT_EQ(hit.status, NavRayStatus::Hit);
  // The wall's face at x = -0.5 lies inside the cell -0.6..-0.4, which the
  // wall fills; the radius takes 2 cells more: the mesh ends at x = -1.
  EXPECT_NEAR(hit.position.x, -1.0f, 0.01f);
  EXPECT_NEAR(hit.distance, 4.0f, 0.01f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 0.01f);

  NavRayHit clear = nav.raycast({-5, 0, -3}, {-5, 0, 3});
  EXPECT_EQ(clear.status, NavRayStatus::Clear);
  EXPECT_NEAR(clear.distance, 6.0f, 1e-3f);
}

// Bad input ---------------------------------------------------------------------

TEST(NavBake, BadTrianglesAreLeftOutWithALineNamingTheObject) {
  TestRuntime t;
  addSettings(t.scene());
  addFloor(t.scene(), "Floor", 0, 0, 10, 10);
  SceneObject& junk = t.scene().createObject("Junk");
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{{0, 0, 0}}, {{1, 0, 0}}, {{2, 0, 0}}, {{NAN, 0, 0}}, {{0, 0, 1}}};
  // A sliver with all three points on a line, one with a NaN corner, one past the vertices.
  mesh->indices = {0, 1, 2, 0, 3, 4, 0, 4, 9};
  junk.addComponent<MeshFilter>().mesh = mesh;
  junk.addComponent<NavMeshSource>();

  LogCapture log;
  NavBakeResult r = bakeNow(t.scene());
  ASSERT_EQ(r.status, BakeStatus::Baked);
  EXPECT_TRUE(log.containsSubstring(
      "nav: '/Junk': 3 of 3 triangles left out (degenerate, not finite or bad indices)"));
}

TEST(NavBake, BadSettingsAreReplacedWithALinePerValue) {
  NavBakeInput in;
  in.name = "fixture";
  in.settings = testSettings();
  in.settings.cellSize = -1;
  in.settings.vertsPerPoly = 9;
  in.addBox({0, -0.25f, 0}, {10, 0.5f, 10}, Quat(1, 0, 0, 0), NavArea::Walkable);
  LogCapture log;
  NavBakeResult r = bakeNavMesh(in);
  ASSERT_EQ(r.status, BakeStatus::Baked);
  EXPECT_EQ(r.data->settings.cellSize, NavBakeSettings{}.cellSize);
  EXPECT_EQ(r.data->settings.vertsPerPoly, 6);
  EXPECT_TRUE(log.containsSubstring("nav bake fixture: cellSize -1 is not > 0; using 0.15"));
  EXPECT_TRUE(
      log.containsSubstring("nav bake fixture: vertsPerPoly 9 is not within 3..6; using 6"));
}

TEST(NavBake, InputWithoutAnAreaPerTriangleIsRefused) {
  NavBakeInput in;
  in.name = "fixture";
  in.addBox({0, -0.25f, 0}, {10, 0.5f, 10}, Quat(1, 0, 0, 0), NavArea::Walkable);
  in.areas.pop_back();
  LogCapture log;
  NavBakeResult r = bakeNavMesh(in);
  EXPECT_EQ(r.status, BakeStatus::Failed);
  EXPECT_EQ(r.data, nullptr);
  EXPECT_TRUE(log.containsSubstring("36 indices make 12 triangles but there are 11 areas"));
}

TEST(NavBake, SceneWithoutSourcesBakesNothingAndSaysSo) {
  TestRuntime t;
  addBox(t.scene(), "JustAMesh", {0, 0, 0}, {10, 0.5f, 10});  // no NavMeshSource
  LogCapture log;
  NavBakeResult r = bakeNow(t.scene());
  EXPECT_EQ(r.status, BakeStatus::Empty);
  EXPECT_FALSE(t.scene().system<NavWorld>().hasMesh());
  EXPECT_TRUE(log.containsSubstring("no source geometry to bake"));
}

TEST(NavBake, EqualInputsHashEquallyAndAnyChangeChangesTheHash) {
  auto make = [](float x, NavArea area, float radius) {
    NavBakeInput in;
    in.settings = testSettings();
    in.settings.agentRadius = radius;
    in.addBox({x, 0, 0}, {1, 1, 1}, Quat(1, 0, 0, 0), area);
    return in.hash();
  };
  const uint64_t base = make(0, NavArea::Walkable, 0.4f);
  EXPECT_EQ(make(0, NavArea::Walkable, 0.4f), base);
  EXPECT_NE(make(0.001f, NavArea::Walkable, 0.4f), base);
  EXPECT_NE(make(0, NavArea::NotWalkable, 0.4f), base);
  EXPECT_NE(make(0, NavArea::Walkable, 0.5f), base);
}

TEST(NavBake, MirroredSourceStillFacesUp) {
  TestRuntime t;
  addSettings(t.scene());
  SceneObject& floor = addFloor(t.scene(), "Floor", 0, 0, 10, 10);
  floor.transform().setLocalScale({-1, 1, 1});  // mirrored: triangles wind the other way
  ASSERT_EQ(bakeNow(t.scene()).status, BakeStatus::Baked);
}
