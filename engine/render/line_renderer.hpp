// LineRenderer: a polyline through `positions` (world space, or the object's
// space with useWorldSpace off), drawn as a flat ribbon `width` metres wide
// that faces the camera, coloured from startColor to endColor along its
// length. Unlit and fogged (its material, when set, gives texture and blend).
// The path line sets its points every frame. Threading: main thread.
#pragma once

#include <vector>

#include "engine/render/renderer.hpp"

namespace engine::render {

class LineRenderer : public Renderer {
 public:
  LineRenderer() : Renderer(RendererKind::Line) {}
  std::vector<Vec3> positions;
  float width = 0.1f;
  Color startColor = Color::white();
  Color endColor = Color::white();
  bool useWorldSpace = true;
  bool loop = false;

  int positionCount() const { return static_cast<int>(positions.size()); }
  // Grows (new points at the origin) or shrinks the point list.
  void setPositionCount(int count);
  void setPosition(int index, const Vec3& p);  // ignored (with a log line) out of range
  void setColor(const Color& c) { startColor = endColor = c; }

  // The points in world space, into `out` (cleared first; its room is reused).
  void worldPositions(std::vector<Vec3>& out) const;
  bool worldBounds(Bounds& out) const override;

  static void bind(ClassBuilder<LineRenderer>& b);
};

}  // namespace engine::render
