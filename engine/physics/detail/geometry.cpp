/*
 * Solves ray and sphere queries in closed form for a shape placed at its own origin, leaving the
 * caller to move the query into that frame. The ray tests write `t` and `normal` only when they
 * return true, and rayCapsule builds on raySphere for its ends. The sphere tests share one idea:
 * find the shape's point nearest to the centre and compare squared distances, so no square root is
 * needed and mere touching counts as overlap.
 */
#include "engine/physics/detail/geometry.hpp"

#include <algorithm>
#include <cmath>

namespace engine::physics::geom {

// Clips the ray against the three pairs of faces, keeping the latest entry and the earliest exit.
// From (-3,0,0) along +x into a box of half extent 1, x gives 2 and 4, so t is 2 and the normal is
// -x.
bool rayBox(const Vec3& o, const Vec3& d, const Vec3& half, float maxT, float& t, Vec3& normal) {
  float enter = -1e30f, exit = 1e30f;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these faces can't cross them, and dividing by the tiny component would
    // blow up. It misses if it starts outside the pair; otherwise this axis sets no limit.
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < -half[i] || o[i] > half[i]) return false;
      continue;
    }
    const float inv = 1.0f / d[i];
    float t0 = (-half[i] - o[i]) * inv, t1 = (half[i] - o[i]) * inv;
    if (t0 > t1) std::swap(t0, t1);
    // The last pair of faces entered is the one actually hit, so its axis gives the normal.
    if (t0 > enter) {
      enter = t0;
      axis = i;
    }
    exit = std::min(exit, t1);
    if (enter > exit) return false;
  }
  if (axis < 0 || enter < 0 || enter > maxT) return false;  // inside, or beyond reach
  t = enter;
  normal = Vec3(0);
  normal[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  return true;
}

// With a unit direction the quadratic's leading factor is 1 and drops out. From (-5,0,0) along +x
// with r = 2: b = -5, c = 21, h = 4, so the hit is at 5 - 2 = 3.
bool raySphere(const Vec3& o, const Vec3& d, float r, float maxT, float& t, Vec3& normal) {
  const float b = glm::dot(o, d);
  const float c = glm::dot(o, o) - r * r;
  if (c <= 0) return false;  // inside
  if (b > 0) return false;   // outside and pointing away
  const float h = b * b - c;
  if (h < 0) return false;
  const float hit = -b - std::sqrt(h);
  if (hit < 0 || hit > maxT) return false;
  t = hit;
  normal = (o + d * hit) / r;
  return true;
}

bool rayCapsule(const Vec3& o, const Vec3& d, int axis, float halfSegment, float r, float maxT,
                float& t, Vec3& normal) {
  Vec3 pa(0), pb(0);
  pa[axis] = -halfSegment;
  pb[axis] = halfSegment;
  const Vec3 inside = closestPointOnSegment(o, pa, pb);
  // Needed before the cap tests: an origin inside the cylinder but outside both end spheres would
  // otherwise report a cap's inner surface as an entry.
  if (glm::dot(o - inside, o - inside) <= r * r) return false;  // inside
  float best = maxT;
  bool found = false;
  // The cylinder between the caps.
  const Vec3 ba = pb - pa, oa = o - pa;
  const float baba = glm::dot(ba, ba), bard = glm::dot(ba, d), baoa = glm::dot(ba, oa);
  const float rdoa = glm::dot(d, oa), oaoa = glm::dot(oa, oa);
  // Close to zero when the ray runs along the axis. The side is then skipped, since such a ray can
  // only enter through a cap. A zero-length segment is skipped too, leaving a plain sphere.
  const float a = baba - bard * bard;
  if (baba > 1e-12f && a > 1e-9f) {
    const float b = baba * rdoa - baoa * bard;
    const float c = baba * oaoa - baoa * baoa - r * r * baba;
    const float h = b * b - a * c;
    if (h >= 0) {
      const float hit = (-b - std::sqrt(h)) / a;
      // Position along the segment, scaled by its length: 0 at `pa`, `baba` at `pb`. Hits outside
      // that range lie on the endless cylinder beyond the caps and are left to the spheres.
      const float y = baoa + hit * bard;
      if (hit >= 0 && hit <= best && y > 0 && y < baba) {
        best = hit;
        found = true;
        const Vec3 p = o + d * hit;
        normal = (p - (pa + ba * (y / baba))) / r;
      }
    }
  }
  // The two caps.
  for (const Vec3& centre : {pa, pb}) {
    float ht;
    Vec3 n;
    // `best` is passed as the reach, so a cap replaces an earlier hit only if it is no farther
    // away.
    if (raySphere(o - centre, d, r, best, ht, n) && ht <= best) {
      best = ht;
      found = true;
      normal = n;
    }
  }
  if (!found) return false;
  t = best;
  return true;
}

bool rayTriangle(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, const Vec3& c,
                 float maxT, float& t, Vec3& normal) {
  const Vec3 e1 = b - a, e2 = c - a;
  const Vec3 n = glm::cross(e1, e2);
  const float facing = glm::dot(d, n);
  if (facing >= 0) return false;  // seen from behind, or edge on
  const Vec3 pv = glm::cross(d, e2);
  // Mathematically this is -facing, so it is positive here; the check below guards the division
  // against a nearly edge-on ray or a sliver.
  const float det = glm::dot(e1, pv);
  if (std::abs(det) < 1e-20f) return false;
  const float inv = 1.0f / det;
  const Vec3 tv = o - a;
  // `u` and `v` are the weights of corners b and c; the rest belongs to a. Borders are included,
  // so a point on an edge counts as a hit.
  const float u = glm::dot(tv, pv) * inv;
  if (u < 0 || u > 1) return false;
  const Vec3 qv = glm::cross(tv, e1);
  const float v = glm::dot(d, qv) * inv;
  if (v < 0 || u + v > 1) return false;
  const float hit = glm::dot(e2, qv) * inv;
  if (hit < 0 || hit > maxT) return false;
  t = hit;
  normal = glm::normalize(n);
  return true;
}

Vec3 closestPointOnSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
  const Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  if (len2 < 1e-20f) return a;
  // Clamping the fraction keeps the point on the segment: a projection before `a` gives a, one
  // past `b` gives b.
  return a + ab * std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
}

// Ericson, Real-Time Collision Detection 5.1.5: by Voronoi regions.
Vec3 closestPointOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const Vec3 bp = p - b;
  const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  // Nearest to edge ab. For a = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,-2,0): d1 = 4, d3 =
  // -12, vc = -128, so the fraction is 4/16 and the point is (1,0,0).
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const Vec3 cp = p - c;
  const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // Reached only after the corner and edge regions are ruled out, so p projects onto the face and
  // the three areas become its weights.
  const float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

bool sphereOverlapsBox(const Vec3& c, float r, const Vec3& half) {
  // A centre inside the box clamps to itself, giving distance 0 and thus an overlap.
  const Vec3 q = glm::clamp(c, -half, half);
  return glm::dot(c - q, c - q) <= r * r;
}

bool sphereOverlapsCapsule(const Vec3& c, float r, int axis, float halfSegment, float radius) {
  Vec3 pa(0), pb(0);
  pa[axis] = -halfSegment;
  pb[axis] = halfSegment;
  const Vec3 q = closestPointOnSegment(c, pa, pb);
  const float reach = r + radius;
  return glm::dot(c - q, c - q) <= reach * reach;
}

bool sphereOverlapsTriangle(const Vec3& c, float r, const Vec3& a, const Vec3& b, const Vec3& v) {
  const Vec3 q = closestPointOnTriangle(c, a, b, v);
  return glm::dot(c - q, c - q) <= r * r;
}

}  // namespace engine::physics::geom
