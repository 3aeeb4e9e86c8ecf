/*
 * Local position, rotation and scale are what is stored; the world matrix and world rotation are
 * caches rebuilt on demand. A local setter writes its value and calls markDirty(), which flags the
 * subtree below. The next world read goes through refresh(), which brings the parents up to date
 * first. World setters convert their argument into the parent's space and end in the local
 * setters.
 */
#include "engine/core/transform.hpp"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.hpp"

namespace engine {

Transform* Transform::parent() const {
  SceneObject* p = mOwner->parent();
  return p ? &p->transform() : nullptr;
}

void Transform::markDirty() {
  // Counted before the early return, so a further change to an already dirty transform still shows
  // in its own version. Children are not visited again until a read has cleaned this one.
  ++mVersion;
  if (mDirty) return;  // a dirty transform's whole subtree is already dirty
  mDirty = true;
  for (auto& child : mOwner->children()) child->transform().markDirty();
}

uint32_t Transform::version() const { return mVersion; }

void Transform::refresh() const {
  if (!mDirty) return;
  // Scale applies first, then rotation, then translation: with position (1, 0, 0) and scale 2, the
  // local point (1, 0, 0) lands at (3, 0, 0).
  Mat4 local = glm::translate(Mat4(1), mLocalPosition) * glm::mat4_cast(mLocalRotation) *
               glm::scale(Mat4(1), mLocalScale);
  if (Transform* p = parent()) {
    // This call cleans the parent and, through it, its ancestors. A clean transform therefore has
    // clean ancestors, which the early return in markDirty() depends on.
    mWorld = p->localToWorld() * local;
    mWorldRotation = glm::normalize(p->rotation() * mLocalRotation);
  } else {
    mWorld = local;
    mWorldRotation = mLocalRotation;
  }
  mDirty = false;
}

const Mat4& Transform::localToWorld() const {
  refresh();
  return mWorld;
}

void Transform::setLocalPosition(const Vec3& p) {
  mLocalPosition = p;
  markDirty();
}

namespace {
// Products of unit quaternions drift slowly: renormalise only when they have.
inline Quat unitRotation(const Quat& q) {
  const float len2 = glm::dot(q, q);
  if (std::abs(len2 - 1.0f) <= 1e-5f) return q;
  // A quaternion of almost no length has no direction to keep and would divide by nearly zero, so
  // it becomes the identity (w comes first).
  return len2 > 1e-12f ? q * (1.0f / std::sqrt(len2)) : Quat(1, 0, 0, 0);
}
}  // namespace

void Transform::setLocalRotation(const Quat& q) {
  mLocalRotation = unitRotation(q);
  markDirty();
}

void Transform::setLocalScale(const Vec3& s) {
  mLocalScale = s;
  markDirty();
}

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }

Quat Transform::rotation() const {
  refresh();
  return mWorldRotation;
}

Vec3 Transform::lossyScale() const {
  // A plain product per axis that ignores rotations between levels. Under a parent scaled (2, 1,
  // 1), an unscaled child turned 90 degrees about y reports (2, 1, 1), though it is its own z axis
  // that gets stretched.
  Vec3 s = mLocalScale;
  for (Transform* p = parent(); p; p = p->parent()) s *= p->mLocalScale;
  return s;
}

void Transform::setPosition(const Vec3& p) {
  if (Transform* par = parent()) {
    // Needs an invertible parent matrix, so no zero scale above. With the parent at (10, 0, 0) and
    // scale 2, world (14, 0, 0) becomes local (2, 0, 0).
    setLocalPosition(Vec3(glm::inverse(par->localToWorld()) * Vec4(p, 1)));
  } else {
    setLocalPosition(p);
  }
}

void Transform::setRotation(const Quat& q) {
  if (Transform* par = parent()) {
    setLocalRotation(glm::inverse(par->rotation()) * q);
  } else {
    setLocalRotation(q);
  }
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  setPosition(p);
  setRotation(q);
}

void Transform::translate(const Vec3& delta, Space space) {
  if (space == Space::Self) {
    setPosition(position() + rotation() * delta);
  } else {
    setPosition(position() + delta);
  }
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
  rotate(quatFromEuler(eulerDegrees), space);
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
  rotate(angleAxis(degrees, axis), space);
}

void Transform::rotate(const Quat& q, Space space) {
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes and needs no world rotation; the
    // World case multiplies the world rotation on the left.
    mLocalRotation = unitRotation(mLocalRotation * q);
    markDirty();
  } else {
    setRotation(q * rotation());
  }
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 d = target - position();
  if (glm::length(d) < 1e-6f) return;
  setRotation(lookRotation(d, worldUp));
}

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1)); }

Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
  return Vec3(glm::inverse(localToWorld()) * Vec4(p, 1));
}

// The 0 in w drops the translation but keeps scale, which transformDirection() leaves out.
Vec3 Transform::transformVector(const Vec3& v) const { return Vec3(localToWorld() * Vec4(v, 0)); }

}  // namespace engine
