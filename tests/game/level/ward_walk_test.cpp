// The Ward walked for real: a character capsule the size of the player
// (0.4 m radius, 1.8 m, steps up to 0.3 m, slopes up to 40 degrees) follows
// the navigation mesh's path on the physics colliders, up both staircases,
// through the doorways and out of the doors the objectives open. What the
// mesh says is walkable, the colliders must let through.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/core/behaviour.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/nav/nav.hpp"
#include "engine/physics/physics.hpp"
#include "tests/game/level/ward_fixture.hpp"

using namespace engine;
using wardtest::ward;
using wardtest::WardLevel;

namespace {

// Walks its character body along `corners` at `speed`, as the player
// controller moves its body: one movePosition per physics step.
class PathWalker : public Behaviour {
 public:
  std::vector<Vec3> corners;
  size_t next = 1;
  float speed = 3.0f;

  void fixedUpdate() override {
    if (next >= corners.size()) return;
    const Vec3 at = transform().position();
    Vec3 to = corners[next] - at;
    to.y = 0;
    const float d = glm::length(to);
    if (d < 0.25f) {
      ++next;
      return;
    }
    const float step = std::min(d, speed * time().deltaTime());
    object().getComponent<physics::RigidBody>()->movePosition(at + to / d * step);
  }
};

struct Walk {
  const char* name;
  Vec3 from, to;
  // Obstacles opened first, as the level's code turns them: (prop, kind).
  std::vector<std::pair<const char*, int>> open;  // 0: +90 about up, 1: yaw -120, 2: broken (gone)
  bool blocked = false;  // a closed obstacle on the way must stop the capsule
  // A last corner past the end of the mesh (the road beyond the gates is not walked).
  std::optional<Vec3> beyond = std::nullopt;
};

class WardWalks : public WardLevel, public testing::WithParamInterface<Walk> {};

TEST_P(WardWalks, TheCapsuleArrives) {
  const Walk& w = GetParam();
  Scene& s = scene();
  std::vector<std::pair<Transform*, Quat>> restore;
  std::vector<SceneObject*> broken;
  for (auto [prop, kind] : w.open) {
    SceneObject* o = s.findObject(anchors()["props"][prop].get<std::string>());
    Transform& t = o->transform();
    restore.emplace_back(&t, t.localRotation());
    if (kind == 0) t.rotate(Vec3(0, 90, 0));
    if (kind == 1) t.setEulerAngles(Vec3(0, -120, 0));
    if (kind == 2) o->setActive(false), broken.push_back(o);
  }
  const nav::NavPath path = ward().nav()->calculatePath(w.from, w.to);
  ASSERT_EQ(path.status, nav::PathStatus::Complete) << w.name;

  SceneObject& walker = s.createObject("Walker");
  walker.setLayer(8);  // Player
  walker.transform().setPosition(path.corners.front() + Vec3(0, 0.05f, 0));
  auto& cap = walker.addComponent<physics::CapsuleCollider>();
  cap.setRadius(0.4f);
  cap.setHeight(1.8f);
  cap.setCenter({0, 0.9f, 0});
  auto& rb = walker.addComponent<physics::RigidBody>();
  rb.setCharacter(true);
  rb.setFreezeRotation({true, true, true});
  rb.setStepHeight(0.3f);
  rb.setSlopeLimit(40);
  auto& mover = walker.addComponent<PathWalker>();
  mover.corners = path.corners;
  if (w.beyond) mover.corners.push_back(*w.beyond);

  // Time enough to walk the path at 3 m/s twice over.
  const int frames = static_cast<int>(std::ceil((2 * path.length / 3.0f + 2) * 60));
  for (int i = 0; i < frames && mover.next < path.corners.size(); ++i) ward().t.step();
  const Vec3 end = walker.transform().position();
  if (w.blocked) {
    const Vec3 goal = w.beyond ? *w.beyond : w.to;
    EXPECT_LT(mover.next, mover.corners.size()) << w.name << ": walked through a closed obstacle";
    EXPECT_GT(glm::length(Vec2(end.x - goal.x, end.z - goal.z)), 1.5f) << w.name;
  } else {
    EXPECT_GE(mover.next, path.corners.size())
        << w.name << ": stuck at (" << end.x << ", " << end.y << ", " << end.z
        << ") on the way to corner " << mover.next << " of " << path.corners.size();
    EXPECT_LT(glm::length(Vec2(end.x - w.to.x, end.z - w.to.z)), 0.6f) << w.name;
    EXPECT_NEAR(end.y, path.corners.back().y, 0.35f) << w.name;
  }

  ward().t.rt.world().destroy(walker);
  ward().t.step();
  for (auto [t, q] : restore) t->setLocalRotation(q);
  for (SceneObject* o : broken) o->setActive(true);
  ward().t.step();
}

INSTANTIATE_TEST_SUITE_P(
    Ward, WardWalks,
    testing::Values(
        Walk{"up_the_west_stairs", {-3, 0, -5}, {-10, 4, 1.3f}, {}},
        Walk{"down_the_west_stairs", {-10, 4, 1.3f}, {-3, 0, -5}, {}},
        Walk{"up_the_east_stairs", {18, 0, 1.3f}, {21.0f, 4, 9.2f}, {}},
        Walk{"down_the_east_stairs", {21.0f, 4, 9.2f}, {18, 0, 1.3f}, {}},
        Walk{"ward_room_out_through_lockedDoor_to_the_hall_exit",
             {-15.2f, 0, -3.6f},
             {-2, 0, -10.2f},
             {{"lockedDoor", 0}}},
        Walk{"every_ward_room_door", {-22.5f, 0, -4}, {-9.5f, 0, 6}, {}},
        Walk{"cafeteria_out_of_Door_L1", {10.5f, 0, -4}, {6, 0, 12.5f}, {{"Door_L1", 1}}},
        Walk{"east_stairs_through_lockedDoor1_to_the_glass_door",
             {21.0f, 4, 9.2f},
             {16, 4, 9.0f},
             {{"lockedDoor1", 0}}},
        Walk{"upper_corridor_into_the_store_room", {-12, 4, 1.3f}, {-20, 4, -4}, {}},
        Walk{"upper_corridor_into_every_office", {-20, 4, 6}, {0, 4, -5}, {}},
        Walk{"through_the_broken_glass_door_down_the_fire_escape",
             {16, 4, 8.0f},
             {23.8f, 0, 10.9f},
             {{"doorGlass", 2}}},
        Walk{
            "out_of_the_broken_corridor_window", {-20, 0, 1.3f}, {-25.8f, 0, 1.3f}, {{"glass", 2}}},
        Walk{"hall_exit_to_the_gates", {-2, 0, -10.2f}, {0, 0, -28}, {}},
        Walk{"gates_to_the_car", {0, 0, -28}, {27.3f, 0, 1.5f}, {}},
        Walk{"hall_exit_through_the_building_out_of_Door_L1",
             {-2, 0, -10.2f},
             {6, 0, 12.5f},
             {{"Door_L1", 1}}},
        // Closed, the obstacles hold: the mesh runs through them, the colliders do not.
        Walk{"closed_lockedDoor_holds", {-12, 0, 1.3f}, {-5, 0, 1.3f}, {}, true},
        Walk{"closed_lockedDoor1_holds", {21.0f, 4, 9.2f}, {17, 4, 9.2f}, {}, true},
        Walk{"closed_Door_L1_holds", {6, 0, 8.6f}, {6, 0, 12.5f}, {}, true},
        Walk{"intact_corridor_window_holds", {-21, 0, 1.3f}, {-25.8f, 0, 1.3f}, {}, true},
        Walk{"chained_gates_hold", {0, 0, -26}, {0, 0, -29.4f}, {}, true, Vec3(0, 0, -34)},
        Walk{"a_closed_clown_door_holds_the_player", {15, 4, 1.3f}, {15, 4, 5.0f}, {}, true}),
    [](const testing::TestParamInfo<Walk>& i) { return std::string(i.param.name); });

}  // namespace
