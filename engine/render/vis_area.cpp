/*
 * Enters areas and portals in the scene's RenderRegistry while they are enabled, and works out
 * what a portal lets through at the moment. doorClosed() decides which rectangle opening() gives,
 * and corners() takes that rectangle into world space.
 */
#include "engine/render/vis_area.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.hpp"
#include "engine/render/render_registry.hpp"

namespace engine::render {

VisArea::~VisArea() {
  // Null means never enabled. onDisable() leaves the pointer set, so removal can run a second time
  // here and must accept an area already removed.
  if (mRegistry) mRegistry->removeArea(*this);
}

void VisArea::onEnable() {
  mRegistry = &RenderRegistry::of(ctx());
  mRegistry->addArea(*this);
}

void VisArea::onDisable() {
  if (mRegistry) mRegistry->removeArea(*this);
}

void VisArea::bind(ClassBuilder<VisArea>& b) { b.field("boxes", &VisArea::boxes); }
GH_REGISTER_COMPONENT(VisArea);

VisPortal::~VisPortal() {
  if (mRegistry) mRegistry->removePortal(*this);
}

void VisPortal::onEnable() {
  mRegistry = &RenderRegistry::of(ctx());
  mRegistry->addPortal(*this);
}

void VisPortal::onDisable() {
  if (mRegistry) mRegistry->removePortal(*this);
}

bool VisPortal::doorClosed() const {
  const SceneObject* d = door.get();
  if (!d || !d->activeInHierarchy()) return false;
  // The angle between the two rotations: 2 acos |q1 . q2|.
  const float dot =
      std::min(1.0f, std::abs(glm::dot(d->transform().localRotation(), closedRotation)));
  // The absolute value is there because q and -q are the same rotation, and the cap at 1 because
  // rounding above it would make acos return NaN. A door turned 90 degrees has a dot of about
  // 0.707, which gives 90 and counts as open at the default 2.
  return 2.0f * std::acos(dot) * kRadToDeg <= closedAngle;
}

bool VisPortal::opening(Vec2& center, Vec2& halfSize) const {
  if (!doorClosed()) {
    center = Vec2(0);
    halfSize = size * 0.5f;
    return true;
  }
  // A shut door without glass returns false and leaves both outputs untouched, so callers must
  // check the result before using them.
  if (doorWindowSize.x <= 0 || doorWindowSize.y <= 0) return false;
  center = doorWindowCenter;
  halfSize = doorWindowSize * 0.5f;
  return true;
}

void VisPortal::corners(const Vec2& c, const Vec2& h, Vec3 (&out)[4]) const {
  const Mat4& m = transform().localToWorld();
  // The corners run round the rectangle, so neighbours in the array share an edge.
  const Vec2 local[4] = {{c.x - h.x, c.y - h.y},
                         {c.x + h.x, c.y - h.y},
                         {c.x + h.x, c.y + h.y},
                         {c.x - h.x, c.y + h.y}};
  for (int i = 0; i < 4; ++i) out[i] = Vec3(m * Vec4(local[i], 0, 1));
}

void VisPortal::bind(ClassBuilder<VisPortal>& b) {
  b.field("areaA", &VisPortal::areaA)
      .field("areaB", &VisPortal::areaB)
      .field("size", &VisPortal::size)
      .field("door", &VisPortal::door)
      .field("closedRotation", &VisPortal::closedRotation)
      .field("closedAngle", &VisPortal::closedAngle)
      .field("doorWindowSize", &VisPortal::doorWindowSize)
      .field("doorWindowCenter", &VisPortal::doorWindowCenter);
}
GH_REGISTER_COMPONENT(VisPortal);

}  // namespace engine::render
