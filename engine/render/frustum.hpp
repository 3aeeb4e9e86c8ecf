// Frustum: six planes of a view (or a light's cone), from its clip matrix.
// Threading: plain data.
#pragma once

#include "engine/core/mesh.hpp"

namespace engine::render {

struct Frustum {
  Vec4 planes[6];  // inside: dot(plane.xyz, p) + plane.w >= 0; x, x, y, y, near, far
  static Frustum fromMatrix(const Mat4& viewProjection);
  bool intersects(const Bounds& b) const;
  bool contains(const Vec3& p) const;
};

}  // namespace engine::render
