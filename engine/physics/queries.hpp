// Scene queries: rays, sphere casts and overlaps against the colliders of one
// scene. Made for every-frame use: no allocation (raycastAll and
// overlapSphere fill a vector the caller keeps), results are plain structs.
//
//   if (auto hit = physics::raycast(scene(), {eye, forward}, 2.0f, playerLayer))
//     use(hit->object(), hit->distance);
//
// Rules shared by every query:
//   - `mask` picks the layers of the colliders that can be hit.
//   - Triggers are hit or not as `triggers` says; UseSettings follows the
//     scene's PhysicsSettings.queriesHitTriggers (off unless set).
//   - A collider that contains the start (the ray's origin, the sphere at its
//     start) is not hit: a ray cast from inside the clown's own capsule sees
//     past it.
//   - Mesh colliders are hit from their front faces only.
//   - Colliders and objects in results are valid until the end of the frame.
//   - Bodies and colliders are where the last step left them (plus colliders
//     enabled since); PhysicsWorld::syncTransforms() takes in transforms
//     moved by game code since, when a query must see them.
// Threading: main thread only.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/physics_settings.hpp"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace engine::physics {

class Collider;
class RigidBody;

inline constexpr float kInfinity = 1e30f;

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  // any length but zero; used normalised
};

enum class QueryTriggers : uint8_t {
  UseSettings,  // the scene's PhysicsSettings.queriesHitTriggers
  Ignore,       // triggers are never hit
  Collide,      // triggers are hit like solid colliders
};

struct RayHit {
  Vec3 point{0};                 // where the ray (or the sphere's centre path) met the surface
  Vec3 normal{0, 1, 0};          // unit surface normal there, facing the query
  float distance = 0;            // from the origin along the direction (m)
  Collider* collider = nullptr;  // what was hit
  RigidBody* body = nullptr;     // the body that collider moves with, or nullptr
  SceneObject& object() const;   // the collider's object
};

// The closest hit within maxDistance, or nothing.
std::optional<RayHit> raycast(Scene& scene, const Ray& ray, float maxDistance = kInfinity,
                              LayerMask mask = kDefaultRaycastLayers,
                              QueryTriggers triggers = QueryTriggers::UseSettings);

// Every hit within maxDistance, nearest first, one per collider; returns the count.
size_t raycastAll(Scene& scene, const Ray& ray, float maxDistance, std::vector<RayHit>& out,
                  LayerMask mask = kDefaultRaycastLayers,
                  QueryTriggers triggers = QueryTriggers::UseSettings);

// A sphere of `radius` swept from the ray's origin; the first collider it
// touches. `point` is the contact on that collider's surface, `distance` how
// far the centre travelled.
std::optional<RayHit> sphereCast(Scene& scene, const Ray& ray, float radius,
                                 float maxDistance = kInfinity,
                                 LayerMask mask = kDefaultRaycastLayers,
                                 QueryTriggers triggers = QueryTriggers::UseSettings);

// Every collider overlapping the sphere; returns the count.
size_t overlapSphere(Scene& scene, const Vec3& center, float radius, std::vector<Collider*>& out,
                     LayerMask mask = kAllLayers,
                     QueryTriggers triggers = QueryTriggers::UseSettings);

}  // namespace engine::physics
