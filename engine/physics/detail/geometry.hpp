// Internal to engine/physics: exact ray and overlap tests against the
// primitive shapes, in the shape's own frame. Rays have unit directions.
// Ray tests report entry points only: an origin inside the shape is a miss.
#pragma once

#include "engine/core/math.hpp"

namespace engine::physics::geom {

// Box of half extents `half` centred at the origin.
bool rayBox(const Vec3& o, const Vec3& d, const Vec3& half, float maxT, float& t, Vec3& normal);
// Sphere of radius r at the origin.
bool raySphere(const Vec3& o, const Vec3& d, float r, float maxT, float& t, Vec3& normal);
// Capsule along `axis` (0 x, 1 y, 2 z): segment from -halfSegment to +halfSegment, radius r.
bool rayCapsule(const Vec3& o, const Vec3& d, int axis, float halfSegment, float r, float maxT,
                float& t, Vec3& normal);
// Triangle a b c, hit from its front (the side (b - a) x (c - a) points to) only.
bool rayTriangle(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, const Vec3& c,
                 float maxT, float& t, Vec3& normal);

bool sphereOverlapsBox(const Vec3& c, float r, const Vec3& half);
bool sphereOverlapsCapsule(const Vec3& c, float r, int axis, float halfSegment, float radius);
bool sphereOverlapsTriangle(const Vec3& c, float r, const Vec3& a, const Vec3& b, const Vec3& v);

Vec3 closestPointOnSegment(const Vec3& p, const Vec3& a, const Vec3& b);
Vec3 closestPointOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);

}  // namespace engine::physics::geom
