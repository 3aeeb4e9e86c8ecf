/*
 * Holds the points of a polyline and turns them into world space for drawing and culling. The
 * setters edit the point list in place, and worldPositions and worldBounds read it afresh on each
 * call, so there is no cached result to invalidate.
 */
#include "engine/render/line_renderer.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

namespace engine::render {

void LineRenderer::setPositionCount(int count) {
  // A negative count empties the list; cast to size_t unclamped, it would ask for a huge one.
  positions.resize(static_cast<size_t>(std::max(count, 0)), Vec3(0));
}

void LineRenderer::setPosition(int index, const Vec3& p) {
  if (index < 0 || index >= positionCount()) {
    warnf("{}: LineRenderer.setPosition({}) outside its {} points", object().path(), index,
          positionCount());
    return;
  }
  positions[static_cast<size_t>(index)] = p;
}

void LineRenderer::worldPositions(std::vector<Vec3>& out) const {
  out.clear();
  if (useWorldSpace) {
    out.insert(out.end(), positions.begin(), positions.end());
    return;
  }
  const Mat4& m = transform().localToWorld();
  for (const Vec3& p : positions) out.push_back(Vec3(m * Vec4(p, 1)));
}

bool LineRenderer::worldBounds(Bounds& out) const {
  // A single point makes no segment, so there is nothing to bound.
  if (positions.size() < 2) return false;
  // Point by point: culling runs every frame and must not allocate.
  const Mat4 m = useWorldSpace ? Mat4(1) : transform().localToWorld();
  const auto world = [&](const Vec3& p) { return useWorldSpace ? p : Vec3(m * Vec4(p, 1)); };
  out.min = out.max = world(positions[0]);
  for (const Vec3& p : positions) out.encapsulate(world(p));
  // The ribbon turns with the camera, so half its width is added on every axis: 0.05 for a width
  // of 0.1.
  const Vec3 pad(width * 0.5f);
  out.min -= pad;
  out.max += pad;
  return true;
}

void LineRenderer::bind(ClassBuilder<LineRenderer>& b) {
  b.base<Renderer>()
      .field("positions", &LineRenderer::positions)
      .field("width", &LineRenderer::width)
      .field("startColor", &LineRenderer::startColor)
      .field("endColor", &LineRenderer::endColor)
      .field("useWorldSpace", &LineRenderer::useWorldSpace)
      .field("loop", &LineRenderer::loop);
}
GH_REGISTER_COMPONENT(LineRenderer);

}  // namespace engine::render
