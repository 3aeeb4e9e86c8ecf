// Areas and portals, as scene data: an indoor level divided into areas
// (rooms, corridor stretches, stair wells, the outdoors) joined by portals
// (door openings, windows, stair holes). Each drawn frame the view flows
// from the camera's area through the portals it can see, narrowed at each,
// and only what lies in reached areas is drawn (area_graph.hpp). A scene
// without areas is drawn by the frustum alone, as before.
//
//  - VisArea: world-space boxes, as corner pairs (min, max, min, max...). A
//    point belongs to the smallest box that holds it, so one big outdoor box
//    may hold the building's rooms.
//  - VisPortal: a rectangle `size` wide (the object's x) and high (its y),
//    centred on its object, joining `areaA` and `areaB`. With `door` set it
//    follows that object: while it stands at `closedRotation` (local, within
//    `closedAngle` degrees) and is active, the portal is shut, or narrowed to
//    `doorWindowSize` at `doorWindowCenter` (the door's glass, in the
//    portal's plane) when that is not zero.
//
// Areas and portals are read when they join or leave the scene; only a
// door's state is followed frame by frame. Threading: main thread.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

namespace engine::render {

class RenderRegistry;

class VisArea : public Component {
 public:
  ~VisArea() override;

  std::vector<Vec3> boxes;  // corner pairs, world space

  void onEnable() override;
  void onDisable() override;
  static void bind(ClassBuilder<VisArea>& b);

  int registryIndex = -1;

 private:
  RenderRegistry* mRegistry = nullptr;
};

class VisPortal : public Component {
 public:
  ~VisPortal() override;

  Ref<VisArea> areaA, areaB;
  Vec2 size{1, 2};  // metres: along the object's x, its y
  Ref<SceneObject> door;
  Quat closedRotation{1, 0, 0, 0};
  float closedAngle = 2;  // degrees
  Vec2 doorWindowSize{0};
  Vec2 doorWindowCenter{0};

  // The door is there, active and shut (false without a door).
  bool doorClosed() const;
  // The rectangle the view passes through now, in the object's x/y plane:
  // false when the portal is shut.
  bool opening(Vec2& center, Vec2& halfSize) const;
  // Its four corners in world space, for the opening of now.
  void corners(const Vec2& center, const Vec2& halfSize, Vec3 (&out)[4]) const;

  void onEnable() override;
  void onDisable() override;
  static void bind(ClassBuilder<VisPortal>& b);

  int registryIndex = -1;

 private:
  RenderRegistry* mRegistry = nullptr;
};

}  // namespace engine::render
