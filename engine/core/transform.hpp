// Transform: an object's place in the hierarchy's space. Local position,
// rotation and scale relative to the parent; world values derived and cached.
// Rotations are quaternions inside, Euler degrees at the surface (see math.hpp).
#pragma once

#include "engine/core/math.hpp"

namespace engine {

class SceneObject;

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(SceneObject& owner) : mOwner(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return *mOwner; }
  Transform* parent() const;

  // Local (relative to the parent).
  const Vec3& localPosition() const { return mLocalPosition; }
  const Quat& localRotation() const { return mLocalRotation; }
  const Vec3& localScale() const { return mLocalScale; }
  Vec3 localEulerAngles() const { return eulerFromQuat(mLocalRotation); }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }

  // World.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
  void setPositionAndRotation(const Vec3& p, const Quat& q);

  // Axes of the object in world space.
  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  void translate(const Vec3& delta, Space space = Space::Self);
  // Euler degrees; Self turns about the object's own axes, World about the world's.
  void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  // By a rotation made once (a turn applied every frame need not pay sin/cos).
  void rotate(const Quat& q, Space space = Space::Self);
  void lookAt(const Vec3& target, const Vec3& worldUp = kUp);

  Vec3 transformPoint(const Vec3& p) const;
  Vec3 inverseTransformPoint(const Vec3& p) const;
  Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
  Vec3 transformVector(const Vec3& v) const;

  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }

  // Bumped on every change to this transform or a parent's: systems that mirror
  // transforms (physics, rendering) compare it to skip unchanged objects.
  uint32_t version() const;

 private:
  friend class SceneObject;
  void markDirty();

  SceneObject* mOwner;
  Vec3 mLocalPosition{0};
  Quat mLocalRotation{1, 0, 0, 0};
  Vec3 mLocalScale{1};
  mutable Mat4 mWorld{1};
  mutable Quat mWorldRotation{1, 0, 0, 0};
  mutable bool mDirty = true;
  uint32_t mVersion = 0;
  void refresh() const;
};

}  // namespace engine
