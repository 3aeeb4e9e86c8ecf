// Debug lines: modules add lines (colliders, the nav mesh, agent paths, the
// clown's sight) to the frame's buffer; the renderer draws them when the
// category is on (F3). Cheap when off: add() returns at once.
#pragma once

#include <array>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

enum class DebugCategory { Colliders, Navmesh, Paths, Sight, Game, Count };

// One per runtime (a service: ctx.services.require<DebugDraw>()). Main thread only.
class DebugDraw {
 public:
  struct Line {
    Vec3 a, b;
    Color color;
  };

  bool enabled(DebugCategory c) const { return mEnabled[static_cast<size_t>(c)]; }
  void setEnabled(DebugCategory c, bool on) { mEnabled[static_cast<size_t>(c)] = on; }
  void setAll(bool on) { mEnabled.fill(on); }
  bool anyEnabled() const;

  void line(DebugCategory c, const Vec3& a, const Vec3& b, const Color& color) {
    if (enabled(c)) mLines.push_back({a, b, color});
  }
  // A wire box from its centre, half extents and rotation.
  void box(DebugCategory c, const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
           const Color& color);
  void sphere(DebugCategory c, const Vec3& center, float radius, const Color& color);

  const std::vector<Line>& lines() const { return mLines; }
  // The renderer clears after drawing; lines last one frame.
  void clear() { mLines.clear(); }

 private:
  std::array<bool, static_cast<size_t>(DebugCategory::Count)> mEnabled{};
  std::vector<Line> mLines;
};

}  // namespace engine
