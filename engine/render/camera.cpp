/*
 * Turns the object's pose and lens fields into view and projection matrices, and uses them to map
 * screen points to world rays and world points back to pixels. These results follow the size last
 * accepted by setPixelSize(), which sets the aspect too. Enabling lists the camera in the
 * registry; disabling or destroying it takes it out.
 */
#include "engine/render/camera.hpp"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/render_registry.hpp"

namespace engine::render {

// onDisable() leaves mRegistry set, so a camera disabled first is passed to remove() a second time
// here.
Camera::~Camera() {
  if (mRegistry) mRegistry->remove(mRegistry->cameras, *this);
}

void Camera::onEnable() {
  mRegistry = &RenderRegistry::of(ctx());
  mRegistry->add(mRegistry->cameras, *this);
}

void Camera::onDisable() {
  if (mRegistry) mRegistry->remove(mRegistry->cameras, *this);
}

void Camera::setPixelSize(Vec2 size) {
  // A minimised window reports 0 x 0: keep the last real size.
  if (size.x >= 1 && size.y >= 1) mPixelSize = size;
}

float Camera::aspect() const { return mPixelSize.x / std::max(mPixelSize.y, 1.0f); }

Mat4 Camera::viewMatrix() const {
  // The camera's pose without scale: a scaled parent must not squash the view.
  const Transform& t = transform();
  const Mat4 pose = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
  const float fov = std::clamp(fieldOfView, 1.0f, 179.0f) * kDegToRad;
  // A near plane of 0 would collapse the depth mapping, and far equal to near would divide by
  // zero: near 0.05 with far 0.01 gives far 0.05005.
  const float n = std::max(nearClip, 1e-4f);
  const float f = std::max(farClip, n * 1.001f);
  // Left-handed view space (+z ahead) to GL clip space (depth -1..1).
  return glm::perspectiveLH_NO(fov, aspect(), n, f);
}

Ray Camera::viewportPointToRay(Vec2 vp) const {
  const Mat4 inv = glm::inverse(viewProjection());
  const Vec2 ndc{vp.x * 2 - 1, 1 - vp.y * 2};
  // The same pixel on the near and far planes; their difference is the direction. Viewport (0.5,
  // 0.5) becomes device (0, 0), straight ahead.
  Vec4 a = inv * Vec4(ndc, -1, 1), b = inv * Vec4(ndc, 1, 1);
  a /= a.w;
  b /= b.w;
  // From the camera's position (not the near plane), so hits just ahead count.
  const Vec3 origin = transform().position();
  return {origin, glm::normalize(Vec3(b) - Vec3(a))};
}

Ray Camera::screenPointToRay(Vec2 px) const {
  return viewportPointToRay({px.x / mPixelSize.x, px.y / mPixelSize.y});
}

Vec3 Camera::worldToScreenPoint(const Vec3& w) const {
  const Vec4 clip = viewProjection() * Vec4(w, 1);
  const float ahead = (viewMatrix() * Vec4(w, 1)).z;
  // In the camera's own plane the divide has no answer. Behind it w is negative and x, y come out
  // mirrored, so check z before using them.
  if (std::abs(clip.w) < 1e-6f) return {0, 0, ahead};
  const Vec3 ndc = Vec3(clip) / clip.w;
  return {(ndc.x + 1) * 0.5f * mPixelSize.x, (1 - ndc.y) * 0.5f * mPixelSize.y, ahead};
}

void Camera::bind(ClassBuilder<Camera>& b) {
  registerEnum<CameraClear>("CameraClear", {{"Sky", 0}, {"SolidColor", 1}, {"DepthOnly", 2}});
  b.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("depth", &Camera::depth)
      .field("clear", &Camera::clear)
      .field("backgroundColor", &Camera::backgroundColor);
}
GH_REGISTER_COMPONENT(Camera);

}  // namespace engine::render
