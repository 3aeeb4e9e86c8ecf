// Areas and portals through the null renderer (the CPU half the GL renderer
// shares): two rooms side by side, A (x 0..4) and B (x 4..8), the outdoors
// round them, a doorway between them at x = 4 with a door that turns in it,
// a small window from A to the outdoors in the wall x = 0. The camera
// stands in A looking at the doorway along +x.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/mesh_builder.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/area_check.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/null_renderer.hpp"
#include "engine/render/render_registry.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/vis_area.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using namespace engine::render;
using testsupport::TestRuntime;

namespace {

struct TwoRooms {
  TestRuntime t;
  std::shared_ptr<NullRenderer> renderer = NullRenderer::install(t.rt, {1280, 720});
  VisArea *a, *b, *outdoors;
  VisPortal* portal;
  SceneObject* door;
  Camera* camera;

  TwoRooms() {
    t.rt.addModule(renderer);
    a = &area("A", {0, 0, 0}, {4, 3, 4});
    b = &area("B", {4, 0, 0}, {8, 3, 4});
    outdoors = &area("Outdoors", {-50, -5, -50}, {50, 20, 50});
    door = &t.create("Door");
    door->transform().setPosition({4, 0, 1.5f});
    SceneObject& p = t.create("A-B");
    // The opening: 1 m wide, 2 m high, in the plane x = 4 (yaw 90: its x along -z).
    p.transform().setPosition({4, 1, 2});
    p.transform().setEulerAngles({0, 90, 0});
    portal = &p.addComponent<VisPortal>();
    portal->areaA = a;
    portal->areaB = b;
    portal->size = {1, 2};
    portal->door = door;
    portal->closedRotation = Quat(1, 0, 0, 0);
    SceneObject& w = t.create("A-Outdoors");
    w.transform().setPosition({0, 1.5f, 3.5f});
    w.transform().setEulerAngles({0, 90, 0});
    VisPortal& window = w.addComponent<VisPortal>();
    window.areaA = a;
    window.areaB = outdoors;
    window.size = {0.5f, 0.5f};
    SceneObject& cam = t.create("Camera");
    cam.transform().setPosition({1, 1, 2});
    cam.transform().setEulerAngles({0, 90, 0});  // along +x
    camera = &cam.addComponent<Camera>();
  }
  VisArea& area(const char* name, Vec3 lo, Vec3 hi) {
    VisArea& v = t.create(name).addComponent<VisArea>();
    v.boxes = {lo, hi};
    return v;
  }
  MeshRenderer& box(const char* name, Vec3 at, float size = 0.4f) {
    SceneObject& o = t.create(name);
    o.transform().setPosition(at);
    o.addComponent<MeshFilter>().mesh = MeshBuilder().box({0, 0, 0}, Vec3(size)).build();
    return o.addComponent<MeshRenderer>();
  }
  void openDoor() { door->transform().setEulerAngles({0, -90, 0}); }
};

TEST(Areas, AClosedDoorHidesTheRoomBehindItAndAnOpenOneShowsIt) {
  TwoRooms f;
  MeshRenderer& behind = f.box("in B, through the doorway", {6, 1, 2});
  MeshRenderer& here = f.box("in A", {3, 1, 2.5f});
  f.t.step();
  EXPECT_TRUE(here.isVisible());
  EXPECT_FALSE(behind.isVisible()) << "the door is shut: B is not reached";
  f.openDoor();
  f.t.step();
  EXPECT_TRUE(behind.isVisible()) << "the door stands open";
  // Half shut is open: the view passes until the door is back in its frame.
  f.door->transform().setEulerAngles({0, -1.5f, 0});
  f.t.step();
  EXPECT_FALSE(behind.isVisible()) << "within closedAngle (2 degrees) of shut";
  f.door->transform().setEulerAngles({0, -5, 0});
  f.t.step();
  EXPECT_TRUE(behind.isVisible());
  // A door that is gone or inactive shuts nothing.
  f.door->transform().setEulerAngles({0, 0, 0});
  f.door->setActive(false);
  f.t.step();
  EXPECT_TRUE(behind.isVisible());
}

TEST(Areas, ThroughADoorwayOnlyWhatTheOpeningFramesIsSeen) {
  TwoRooms f;
  f.openDoor();
  MeshRenderer& framed = f.box("behind the opening", {7, 1, 2});
  // In B, in the camera's frustum, but behind the wall beside the doorway.
  MeshRenderer& beside = f.box("beside it", {7.5f, 1, 0.4f}, 0.2f);
  f.t.step();
  EXPECT_TRUE(framed.isVisible());
  EXPECT_FALSE(beside.isVisible());
  RenderRegistry::of(f.t.rt.ctx()).areaCulling = false;
  f.t.step();
  EXPECT_TRUE(beside.isVisible()) << "the frustum alone draws it";
}

TEST(Areas, ARoomSeenThroughTwoWindowsIsNotSeenThroughTheWallBetweenThem) {
  TwoRooms f;
  // A second window in A's wall x = 0, 3 m from the first (z 3.5).
  SceneObject& w = f.t.create("A-Outdoors 2");
  w.transform().setPosition({0, 1.5f, 0.5f});
  w.transform().setEulerAngles({0, 90, 0});
  VisPortal& window = w.addComponent<VisPortal>();
  window.areaA = f.a;
  window.areaB = f.outdoors;
  window.size = {0.5f, 0.5f};
  // Outdoors, both windows in view, looking at the wall between them.
  f.camera->transform().setPosition({-6, 1.5f, 2});
  MeshRenderer& between = f.box("behind the wall between", {0.5f, 1.5f, 2}, 0.4f);
  MeshRenderer& behindOne = f.box("behind a window", {0.5f, 1.5f, 3.6f}, 0.2f);
  f.t.step();
  EXPECT_TRUE(behindOne.isVisible());
  EXPECT_FALSE(between.isVisible()) << "seen through the box round both windows";
  RenderRegistry::of(f.t.rt.ctx()).areaCulling = false;
  f.t.step();
  EXPECT_TRUE(between.isVisible()) << "the frustum alone draws it";
}

TEST(Areas, APortalsRectangleGrowsByTwoPixelsOfThePicture) {
  TwoRooms f;
  // Outdoors, 6 m in front of the 0.5 m window (z 3.25..3.75) and level with
  // it; 1 m behind it the opening frames z 3.5 +- 0.29.
  f.camera->transform().setPosition({-6, 1.5f, 3.5f});
  MeshRenderer& inside = f.box("just inside the opening's edge", {1, 1.5f, 3.5f + 0.28f}, 0.02f);
  // 0.014 of the screen's half-width (3 pixels of 427) past the edge on either side.
  MeshRenderer& left = f.box("past the left edge", {1, 1.5f, 3.5f - 0.402f}, 0.02f);
  MeshRenderer& right = f.box("past the right edge", {1, 1.5f, 3.5f + 0.402f}, 0.02f);
  f.t.step();
  EXPECT_TRUE(inside.isVisible());
  EXPECT_FALSE(left.isVisible());
  EXPECT_FALSE(right.isVisible());
  EXPECT_EQ(AreaGraph::marginFor(427, 240), Vec2(4.0f / 427, 4.0f / 240));
  EXPECT_EQ(AreaGraph::marginFor(0, 0), Vec2(AreaGraph::kMargin)) << "no picture: the default";
}

TEST(Areas, AClosedDoorsGlassIsAWindowInItsPortal) {
  TwoRooms f;
  // Glass 0.4 x 0.4 m at the top of the leaf, 0.6 m above the opening's middle.
  f.portal->doorWindowSize = {0.4f, 0.4f};
  f.portal->doorWindowCenter = {0, 0.6f};
  MeshRenderer& highUp = f.box("seen through the glass", {6, 1.6f, 2}, 0.2f);
  MeshRenderer& low = f.box("below the glass", {6, 0.3f, 2}, 0.2f);
  f.camera->transform().setPosition({1, 1.6f, 2});
  f.t.step();
  EXPECT_TRUE(highUp.isVisible());
  EXPECT_FALSE(low.isVisible());
}

TEST(Areas, TheEyeOutsideEveryAreaSeesByTheFrustumAlone) {
  TwoRooms f;
  f.outdoors->setEnabled(false);
  f.camera->transform().setPosition({-10, 1, 2});
  MeshRenderer& behind = f.box("in B", {6, 1, 2});
  f.t.step();
  EXPECT_TRUE(behind.isVisible());
  EXPECT_FALSE(f.renderer->lastFrame().views.front().areas.active);
}

TEST(Areas, ARoomInsideTheOutdoorsOwnsWhatItHolds) {
  TwoRooms f;
  f.t.step();
  const AreaGraph& g = f.renderer->lastFrame().areas;
  ASSERT_EQ(g.areaCount(), 3u);
  const AreaSet inA = g.areasOf({{1, 1, 1}, {2, 2, 2}});
  ASSERT_EQ(inA.count, 1);
  EXPECT_EQ(g.areaAt({1.5f, 1.5f, 1.5f}), inA.ids[0]);
  // Across the wall line: both rooms, still not the outdoors round them.
  EXPECT_EQ(g.areasOf({{3.5f, 1, 1}, {4.5f, 2, 2}}).count, 2);
  // Half out of the building: the outdoors too.
  EXPECT_EQ(g.areasOf({{7.5f, 1, 1}, {9, 2, 2}}).count, 2);
  EXPECT_TRUE(g.areasOf({{60, 0, 0}, {61, 1, 1}}).outside);
}

TEST(Areas, TheCheckNamesBadPortalsLonelyAreasAndObjectsOutside) {
  TwoRooms f;
  f.t.step();
  const RenderRegistry& reg = RenderRegistry::of(f.t.rt.ctx());
  EXPECT_TRUE(checkAreas(reg).empty());
  f.box("far out", {80, 1, 0});
  f.portal->areaB = f.a;  // joins A to itself
  f.t.step();
  const std::vector<std::string> problems = checkAreas(reg);
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  EXPECT_NE(all.find("/A-B: the portal joins no two areas"), std::string::npos) << all;
  EXPECT_NE(all.find("/B: the area has no portal"), std::string::npos) << all;
  EXPECT_NE(all.find("/far out: outside every area"), std::string::npos) << all;
}

TEST(Areas, AnObjectOutsideEveryAreaIsDrawnByItsFrustum) {
  TwoRooms f;
  // Out past the wall x = 0, away from its window: outdoors it is hidden,
  // outside every area it is drawn (and said once).
  MeshRenderer& outside = f.box("far out", {-80, 1, 2});
  MeshRenderer& outdoors = f.box("outdoors", {-30, 1, 2});
  f.camera->transform().setEulerAngles({0, -90, 0});
  f.t.step(2);
  EXPECT_TRUE(outside.isVisible());
  EXPECT_FALSE(outdoors.isVisible());
}

}  // namespace
