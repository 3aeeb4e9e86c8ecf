// Small navigation fixtures built in code: floors, walls, stairs and ramps
// made of boxes, each marked as a navigation source.
//
// Every fixture uses kSettings: cells of 0.2 m (0.1 m high), agent radius 0.4,
// height 2, climb 0.4, slope 45 degrees. Floors have their top at y = 0.
#pragma once

#include <cstdlib>
#include <string>

#include "engine/core/core.hpp"
#include "engine/core/mesh_builder.hpp"
#include "engine/nav/nav.hpp"

namespace navtest {

using namespace engine;
using namespace engine::nav;

// Points the user's cache folder at `dir` for the life of the object.
class CacheHome {
 public:
  explicit CacheHome(const std::string& dir) {
    if (const char* old = std::getenv("XDG_CACHE_HOME")) mOld = old, mHad = true;
    setenv("XDG_CACHE_HOME", dir.c_str(), 1);
  }
  ~CacheHome() {
    if (mHad)
      setenv("XDG_CACHE_HOME", mOld.c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");
  }
  CacheHome(const CacheHome&) = delete;
  CacheHome& operator=(const CacheHome&) = delete;

 private:
  std::string mOld;
  bool mHad = false;
};

inline NavBakeSettings testSettings() {
  NavBakeSettings s;
  s.agentRadius = 0.4f;
  s.agentHeight = 2.0f;
  s.agentMaxClimb = 0.4f;
  s.agentMaxSlope = 45.0f;
  s.cellSize = 0.2f;
  s.cellHeight = 0.1f;
  return s;
}

// An object with a box mesh of full extents `size` around its origin.
inline SceneObject& addBox(Scene& scene, const std::string& name, const Vec3& center,
                           const Vec3& size, SceneObject* parent = nullptr,
                           const Quat& rotation = Quat(1, 0, 0, 0)) {
  SceneObject& o = scene.createObject(name, parent);
  o.transform().setPosition(center);
  o.transform().setRotation(rotation);
  o.addComponent<MeshFilter>().mesh = MeshBuilder().box(Vec3(0), size).build();
  return o;
}

// A box that is a navigation source of `area`.
inline SceneObject& addSource(Scene& scene, const std::string& name, const Vec3& center,
                              const Vec3& size, NavArea area = NavArea::Walkable,
                              const Quat& rotation = Quat(1, 0, 0, 0)) {
  SceneObject& o = addBox(scene, name, center, size, nullptr, rotation);
  o.addComponent<NavMeshSource>().area = area;
  return o;
}

inline void addSettings(Scene& scene, const NavBakeSettings& s = testSettings()) {
  scene.createObject("Navigation").addComponent<NavMeshSettings>().set(s);
}

// A floor of (x, z) extents with its top at height `top`, centred at (cx, cz).
inline SceneObject& addFloor(Scene& scene, const std::string& name, float cx, float cz, float sizeX,
                             float sizeZ, float top = 0) {
  return addSource(scene, name, {cx, top - 0.25f, cz}, {sizeX, 0.5f, sizeZ});
}

// Two storeys: the ground floor x -10..10, z -5..5 (top y 0) and an upper floor
// x 2..10, z -5..5 (top y 3, its underside at 2.5 so the ground under it stays
// walkable), joined only by a connector in the strip z -4..-2 that climbs from
// x = -2.8 (y 0) to x = 2 (y 3). No other way up.
enum class Connector { Stairs, Ramp };
inline const char* connectorName(Connector c) { return c == Connector::Stairs ? "Stairs" : "Ramp"; }

inline void buildTwoFloors(Scene& scene, Connector connector) {
  addSettings(scene);
  addFloor(scene, "Ground", 0, 0, 20, 10);
  addFloor(scene, "Upper", 6, 0, 8, 10, 3.0f);
  if (connector == Connector::Stairs) {
    // 12 steps of 0.25 m rise and 0.4 m run: each a solid block up from the floor.
    for (int i = 0; i < 12; ++i) {
      const float top = 0.25f * static_cast<float>(i + 1);
      const float x0 = -2.8f + 0.4f * static_cast<float>(i);
      addSource(scene, "Step" + std::to_string(i), {x0 + 0.2f, top * 0.5f, -3.0f},
                {0.4f, top, 2.0f});
    }
  } else {
    // A slab whose top runs from (-2.8, 0) to (2, 3): 4.8 m across, 3 m up,
    // atan(3 / 4.8) = 32 degrees, under the 45 degree limit.
    const Vec3 low(-2.8f, 0, -3.0f), high(2.0f, 3.0f, -3.0f);
    const float length = glm::distance(low, high);
    const float angle = std::atan2(3.0f, 4.8f) * kRadToDeg;
    const Quat tilt = angleAxis(angle, Vec3(0, 0, 1));
    const Vec3 up = tilt * Vec3(0, 1, 0);
    addSource(scene, "Ramp", (low + high) * 0.5f - up * 0.1f, {length, 0.2f, 2.0f},
              NavArea::Walkable, tilt);
  }
}

}  // namespace navtest
