// Internal to engine/physics: the queries on a WorldImpl, shared by the public
// query functions and the character solver.
#pragma once

#include <vector>

#include "engine/physics/detail/world_impl.hpp"
#include "engine/physics/queries.hpp"

namespace engine::physics {

struct QueryFilter {
  uint32_t layers = ~0u;    // collider layers that can be hit
  bool triggers = false;    // triggers are hit
  uint32_t ignoreBody = 0;  // a body slot whose colliders are skipped (0: none)
};

struct InternalHit {
  bool hit = false;
  float distance = 0;
  Vec3 point{0}, normal{0, 1, 0};
  uint32_t slot = 0;
};

// `dir` is unit length.
InternalHit castRay(WorldImpl& w, const Vec3& from, const Vec3& dir, float maxDistance,
                    const QueryFilter& filter);
// Every hit, nearest first, one per collider.
void castRayAll(WorldImpl& w, const Vec3& from, const Vec3& dir, float maxDistance,
                const QueryFilter& filter, std::vector<RayHit>& out);
// Whether the sphere overlaps the collider in `slot`.
bool sphereOverlaps(const WorldImpl& w, uint32_t slot, const Vec3& center, float radius);

RayHit toRayHit(const WorldImpl& w, const InternalHit& h);

}  // namespace engine::physics
