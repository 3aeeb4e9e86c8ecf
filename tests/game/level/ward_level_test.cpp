// The Ward as the generator writes it, loaded headless: every anchor names
// one object, the names the level's code looks for exist, hiding places and
// doors are built the way the code uses them, and the navigation mesh joins
// the places the objectives lead through.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"
#include "engine/core/mesh.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/nav/nav.hpp"
#include "engine/render/light.hpp"
#include "engine/render/null_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "tests/game/level/ward_fixture.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using nlohmann::json;

namespace {

using wardtest::ward;
using wardtest::WardLevel;

// How many objects a scene path names, step by step: 1 only when every step
// names exactly one child.
int matches(const Scene& scene, const std::string& path) {
  std::vector<const SceneObject*> level;
  size_t at = 1;
  bool top = true;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    const std::string name = path.substr(at, slash - at);
    std::vector<const SceneObject*> next;
    if (top) {
      for (const auto& r : scene.roots())
        if (r->name() == name) next.push_back(r.get());
    } else {
      for (const SceneObject* o : level)
        for (const auto& c : o->children())
          if (c->name() == name) next.push_back(c.get());
    }
    if (next.size() != 1) return static_cast<int>(next.size());
    level = next;
    top = false;
    at = slash + 1;
  }
  return 1;
}

void visit(const SceneObject& o, const std::function<void(const SceneObject&)>& f) {
  f(o);
  for (const auto& c : o.children()) visit(*c, f);
}
void visitAll(const Scene& s, const std::function<void(const SceneObject&)>& f) {
  for (const auto& r : s.roots()) visit(*r, f);
}

Vec3 vec(const json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

std::vector<std::string> anchorPaths(const json& a) {
  std::vector<std::string> out;
  for (const char* list : {"waypoints", "checkpoints", "objectives", "questObjects", "clownDoors",
                           "flickerLights", "noiseProps"})
    for (const auto& p : a[list]) out.push_back(p.get<std::string>());
  for (const auto& [_, p] : a["props"].items()) out.push_back(p.get<std::string>());
  for (const auto& h : a["hidingPlaces"]) out.push_back(h["path"].get<std::string>());
  for (const auto& [_, e] : a["ends"].items()) out.push_back(e["path"].get<std::string>());
  out.push_back(a["clownEndPosition"].get<std::string>());
  return out;
}

}  // namespace

TEST_F(WardLevel, EveryAnchorPathNamesExactlyOneObject) {
  const auto paths = anchorPaths(anchors());
  ASSERT_GT(paths.size(), 60u);
  for (const auto& p : paths) EXPECT_EQ(matches(scene(), p), 1) << p;
}

TEST_F(WardLevel, TablesHoldTenStartsEightWaypointsThreeChecksTwentyQuestSlots) {
  EXPECT_EQ(anchors()["playerPositions"].size(), 10u);
  EXPECT_EQ(anchors()["clownPositions"].size(), 10u);
  EXPECT_EQ(anchors()["clownPoses"].size(), 10u);
  EXPECT_EQ(anchors()["waypoints"].size(), 8u);
  EXPECT_EQ(anchors()["checkpoints"].size(), 3u);
  EXPECT_EQ(anchors()["objectives"].size(), 10u);
  ASSERT_EQ(anchors()["questObjects"].size(), 20u);
  for (const auto& q : anchors()["questObjects"]) EXPECT_FALSE(q.get<std::string>().empty());
}

// The names the level's code reacts to: each exactly once, "glass" twice
// (corridor window and balcony door) under different parents.
TEST_F(WardLevel, NamedObjectsExistOnceEach) {
  std::map<std::string, int> count;
  visitAll(scene(), [&](const SceneObject& o) { ++count[o.name()]; });
  for (const char* name : {"lockedDoor", "lockedDoor1", "Door_L1", "door02_1", "MainGateLeft",
                           "MainGateRight", "chainLock", "body_exterior7", "carDoor", "Steer",
                           "Wheel_FR", "pliers", "cellPhone", "glass (2)"})
    EXPECT_EQ(count[name], 1) << name;
  EXPECT_EQ(count["glass"], 2);
  EXPECT_NE(anchors()["props"]["glass"], anchors()["props"]["doorGlass"]);
}

TEST_F(WardLevel, HidingPlacesHaveTheirPoseFirstWithRoomInFront) {
  auto* nav = ward().nav();
  ASSERT_TRUE(nav && nav->hasMesh());
  std::map<std::string, int> perZone;
  for (const auto& h : anchors()["hidingPlaces"]) {
    const std::string path = h["path"];
    SceneObject* place = scene().findObject(path);
    ASSERT_NE(place, nullptr) << path;
    ASSERT_GT(place->childCount(), 0u) << path;
    const Transform& anchor = place->child(0)->transform();
    EXPECT_EQ(place->child(0)->name(), "HidePose") << path;
    // Forward is level and points out; one metre in front the player
    // stands on the floor of the room (on the mesh, not inside furniture).
    EXPECT_NEAR(anchor.forward().y, 0.0f, 1e-4f) << path;
    const Vec3 out = anchor.position() + anchor.forward();
    const nav::NavPoint p = nav->nearestPoint(out, 0.6f);
    EXPECT_TRUE(p.found) << path << ": nothing walkable 1 m in front of the pose";
    ++perZone[h["zone"]];
  }
  for (const char* zone : {"ward", "cafeteria", "yard", "upper"})
    EXPECT_GE(perZone[zone], 2) << zone;
}

// Clown doors: top-level (the clown opens the animator of the volume's
// root), an animator with the door controller, a trigger child "door", the
// animated child "leaf", and nothing of them in the navigation mesh.
TEST_F(WardLevel, ClownDoorsAreRootsWithAnimatorVolumeAndNoNavSource) {
  int doors = 0;
  visitAll(scene(), [&](const SceneObject& o) {
    if (o.name() != "door") return;
    ++doors;
    const SceneObject* root = &o;
    while (root->parent()) root = root->parent();
    EXPECT_EQ(o.parent(), root) << o.path()
                                << ": the volume's parent must be the scene's top object";
    auto* anim = root->getComponent<anim::Animator>();
    ASSERT_NE(anim, nullptr) << root->name();
    ASSERT_TRUE(anim->controller()) << root->name();
    EXPECT_NE(root->findChild("leaf"), nullptr) << root->name();
    EXPECT_EQ(root->getComponentInChildren<nav::NavMeshSource>(true), nullptr) << root->name();
  });
  EXPECT_EQ(doors, static_cast<int>(anchors()["clownDoors"].size()));
  EXPECT_GE(doors, 3);
}

// The obstacles the player opens or breaks never cut the mesh (the guard
// post's window is part of the booth's wall and may).
TEST_F(WardLevel, ObstacleDoorsGatesAndGlassDoorsAreNoNavSources) {
  for (const char* key : {"lockedDoor", "lockedDoor1", "Door_L1", "door02_1", "MainGateLeft",
                          "MainGateRight", "doorGlass", "glass"}) {
    SceneObject* o = scene().findObject(anchors()["props"][key].get<std::string>());
    ASSERT_NE(o, nullptr) << key;
    for (const SceneObject* up = o; up; up = up->parent())
      EXPECT_EQ(up->getComponent<nav::NavMeshSource>(), nullptr) << key << " under " << up->name();
    EXPECT_EQ(o->getComponentInChildren<nav::NavMeshSource>(true), nullptr) << key;
  }
}

// The turns the level's code makes, applied to the real objects: each must
// swing its leaf's free end to the open side. The free end is the far end
// of the leaf's mesh bounds from the hinge.
struct Turn {
  const char* prop;
  enum Kind { UpAxis, ForwardAxis, SetYaw } kind;
  float degrees;
  Vec3 openSide;  // where the free end must go, from the hinge (world, horizontal)
};
class WardDoorTurns : public WardLevel, public testing::WithParamInterface<Turn> {};

Vec3 freeEnd(const SceneObject& door) {
  // The leaf's mesh runs from the hinge (origin) to its width along +x or -x
  // in its own frame; its mesh bounds give the far end.
  Vec3 far{0};
  float best = -1;
  visit(door, [&](const SceneObject& o) {
    auto* f = o.getComponent<MeshFilter>();
    if (!f || !f->mesh) return;
    const Bounds b = f->mesh->bounds();
    for (const Vec3& c : {b.min, b.max}) {
      const Vec3 w = o.transform().transformPoint(Vec3(c.x, 1.0f, 0));
      const float d = glm::length(
          Vec2(w.x, w.z) - Vec2(door.transform().position().x, door.transform().position().z));
      if (d > best) best = d, far = w;
    }
  });
  return far;
}

TEST_P(WardDoorTurns, OpensTowardItsFreeSide) {
  const Turn& turn = GetParam();
  SceneObject* door = scene().findObject(anchors()["props"][turn.prop].get<std::string>());
  ASSERT_NE(door, nullptr);
  Transform& t = door->transform();
  const Quat before = t.localRotation();
  const Vec3 hinge = t.position();
  const Vec3 closedEnd = freeEnd(*door);
  if (turn.kind == Turn::UpAxis) t.rotate(Vec3(0, turn.degrees, 0));
  if (turn.kind == Turn::ForwardAxis) {
    EXPECT_NEAR(t.forward().y, 1.0f, 1e-4f)
        << "its forward axis must point up to swing about a vertical hinge";
    t.rotate(Vec3(0, 0, turn.degrees));
  }
  if (turn.kind == Turn::SetYaw) {
    const Vec3 e = t.eulerAngles();
    t.setEulerAngles(Vec3(e.x, turn.degrees, e.z));
  }
  const Vec3 openEnd = freeEnd(*door);
  t.setLocalRotation(before);
  // The hinge stays; the free end swings at least 80 degrees, to the open side, and stays level.
  const Vec2 c = glm::normalize(Vec2(closedEnd.x - hinge.x, closedEnd.z - hinge.z));
  const Vec2 o = glm::normalize(Vec2(openEnd.x - hinge.x, openEnd.z - hinge.z));
  EXPECT_LT(glm::dot(c, o), 0.18f) << turn.prop;
  EXPECT_GT(glm::dot(o, glm::normalize(Vec2(turn.openSide.x, turn.openSide.z))), 0.45f)
      << turn.prop;
  EXPECT_NEAR(openEnd.y, closedEnd.y, 0.01f) << turn.prop;
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, WardDoorTurns,
    testing::Values(
        Turn{"lockedDoor", Turn::UpAxis, 90, {1, 0, 0}},          // into the hall (east)
        Turn{"lockedDoor1", Turn::UpAxis, 90, {-1, 0, 0}},        // into the balcony room (west)
        Turn{"Door_L1", Turn::SetYaw, -120, {0, 0, 1}},           // out into the yard (north)
        Turn{"door02_1", Turn::ForwardAxis, 90, {0, 0, 1}},       // into the phone room (north)
        Turn{"MainGateLeft", Turn::ForwardAxis, -90, {0, 0, 1}},  // into the yard
        Turn{"MainGateRight", Turn::ForwardAxis, 90, {0, 0, 1}}),
    [](const testing::TestParamInfo<Turn>& i) { return std::string(i.param.prop); });

// Every pose the objectives start from stands on the mesh.
TEST_F(WardLevel, StartPosesWaypointsAndEndsStandOnTheMesh) {
  auto* nav = ward().nav();
  ASSERT_TRUE(nav && nav->hasMesh());
  auto onMesh = [&](const Vec3& p, const std::string& what) {
    const nav::NavPoint n = nav->nearestPoint(p, 0.5f);
    EXPECT_TRUE(n.found) << what;
    if (n.found) {
      EXPECT_LT(std::abs(n.position.y - p.y), 0.3f) << what << " (another storey)";
    }
  };
  for (const char* list : {"playerPositions", "clownPoses"})
    for (size_t i = 0; i < anchors()[list].size(); ++i)
      onMesh(vec(anchors()[list][i]["position"]), std::string(list) + " " + std::to_string(i));
  for (const char* list : {"waypoints", "checkpoints"})
    for (const auto& p : anchors()[list])
      onMesh(scene().findObject(p.get<std::string>())->transform().position(), p);
  for (const auto& [k, e] : anchors()["ends"].items()) onMesh(vec(e["position"]), k);
}

// The roads of the objectives, as path queries: each must be Complete, and
// no longer than `maxLength` (a longer one went round by another way).
struct Road {
  const char* name;
  Vec3 from, to;
  float maxLength;
};
class WardRoads : public WardLevel, public testing::WithParamInterface<Road> {};

TEST_P(WardRoads, AreWalkable) {
  const Road& r = GetParam();
  auto* nav = ward().nav();
  ASSERT_TRUE(nav && nav->hasMesh());
  const nav::NavPath p = nav->calculatePath(r.from, r.to);
  ASSERT_EQ(p.status, nav::PathStatus::Complete) << r.name << ": " << nav::pathStatusName(p.status);
  EXPECT_LT(p.length, r.maxLength) << r.name;
  EXPECT_NEAR(p.corners.back().y, r.to.y, 0.3f) << r.name;
}

// Lengths: the straight walk plus a margin for doorways and corners.
INSTANTIATE_TEST_SUITE_P(
    Ward, WardRoads,
    testing::Values(
        // Each flight joins the storeys by itself: foot to head, about its length.
        Road{"west_stairs_foot_to_head", {-6.9f, 0, -7.0f}, {-6.9f, 4, 0.8f}, 11},
        Road{"east_stairs_foot_to_head", {22.9f, 0, 3.0f}, {22.0f, 4, 9.2f}, 10},
        Road{"hall_to_upper_corridor", {0, 0, -4}, {-10, 4, 1.3f}, 22},
        Road{"east_corridor_up_the_east_stairs_to_balcony_room", {18, 0, 1.3f}, {16, 4, 8}, 22},
        Road{"hall_to_store_room_by_the_west_stairs", {0, 0, -4}, {-20, 4, -4}, 34},
        Road{"ward_room_to_hall_exit", {-15.2f, 0, -3.6f}, {-2, 0, -10.2f}, 26},
        Road{"ward_corridor_out_of_the_window", {-20, 0, 1.3f}, {-25.8f, 0, 1.3f}, 8},
        Road{"yard_gates_to_hall", {0, 0, -26}, {0, 0, -4}, 26},
        Road{"cafeteria_to_back_door_outside", {10.5f, 0, -4}, {6, 0, 12}, 22},
        Road{"parking_to_back_door", {29, 0, -6}, {6, 0, 12}, 45},
        Road{"back_door_inside_to_outside", {6, 0, 8.6f}, {6, 0, 11.6f}, 4},
        Road{"back_door_to_lab", {6, 0, 8.6f}, {14, 0, 8}, 16},
        Road{"balcony_down_the_fire_escape", {16, 4, 11}, {23.7f, 0, 10.9f}, 12},
        Road{"store_room_to_car", {-20, 4, -4}, {27.5f, 0, 1.5f}, 80},
        Road{"guard_post_to_parking", {3, 0, -24.5f}, {29, 0, -6}, 40},
        Road{"phone_room_to_upper_corridor", {-6, 4, 6}, {-6, 4, 1.3f}, 6}),
    [](const testing::TestParamInfo<Road>& i) { return std::string(i.param.name); });

// The store room is reached from the hall without passing "lockedDoor1":
// the path stays west of the east landing on the upper floor.
TEST_F(WardLevel, StoreRoomRoadAvoidsLockedDoor1) {
  auto* nav = ward().nav();
  ASSERT_TRUE(nav && nav->hasMesh());
  const nav::NavPath p = nav->calculatePath({0, 0, -4}, {-20, 4, -4});
  ASSERT_EQ(p.status, nav::PathStatus::Complete);
  for (const Vec3& c : p.corners) {
    if (c.y > 2) {
      EXPECT_LT(c.x, 12.0f) << "the road upstairs passes the east side";
    }
  }
}

// What the level costs the renderer: triangles, materials, lights.
TEST_F(WardLevel, StaysWithinItsBudget) {
  int64_t triangles = 0;
  std::set<std::string> materials;
  int lights = 0, objects = 0;
  visitAll(scene(), [&](const SceneObject& o) {
    ++objects;
    if (auto* f = o.getComponent<MeshFilter>(); f && f->mesh) triangles += f->mesh->triangleCount();
    if (auto* r = o.getComponent<render::MeshRenderer>(); r && r->sharedMaterial)
      materials.insert(r->sharedMaterial->path());
    if (o.getComponent<render::Light>()) ++lights;
  });
  RecordProperty("triangles", static_cast<int>(triangles));
  RecordProperty("materials", static_cast<int>(materials.size()));
  std::printf("Ward: %lld triangles, %zu materials, %d lights, %d objects\n",
              static_cast<long long>(triangles), materials.size(), lights, objects);
  EXPECT_LT(triangles, 60000);
  EXPECT_LE(materials.size(), 20u);
  EXPECT_LE(lights, 24);
}
