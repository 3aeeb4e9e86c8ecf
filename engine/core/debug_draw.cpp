/*
 * Breaks wire boxes and spheres into line segments in one shared buffer, which grows until
 * clear(). A category that is off adds nothing.
 */
#include "engine/core/debug_draw.hpp"

#include <algorithm>

namespace engine {

bool DebugDraw::anyEnabled() const {
  return std::any_of(mEnabled.begin(), mEnabled.end(), [](bool b) { return b; });
}

void DebugDraw::box(DebugCategory c, const Vec3& center, const Vec3& h, const Quat& r,
                    const Color& color) {
  if (!enabled(c)) return;
  Vec3 p[8];
  // Bits 0, 1 and 2 of i choose the signs of x, y and z: corner 5 is (+x, -y, +z). Each edge below
  // joins corners differing in one bit.
  for (int i = 0; i < 8; ++i)
    p[i] = center + r * Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
  static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                        {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (auto& e : kEdges) mLines.push_back({p[e[0]], p[e[1]], color});
}

void DebugDraw::sphere(DebugCategory c, const Vec3& center, float radius, const Color& color) {
  if (!enabled(c)) return;
  constexpr int kSegments = 16;
  // One circle around each axis, 48 lines in all. The last segment ends at a full turn, which
  // closes the circle.
  for (int axis = 0; axis < 3; ++axis) {
    for (int i = 0; i < kSegments; ++i) {
      auto at = [&](int k) {
        float a = 2 * kPi * static_cast<float>(k) / kSegments;
        Vec3 v{0};
        v[(axis + 1) % 3] = std::cos(a) * radius;
        v[(axis + 2) % 3] = std::sin(a) * radius;
        return center + v;
      };
      mLines.push_back({at(i), at(i + 1), color});
    }
  }
}

}  // namespace engine
