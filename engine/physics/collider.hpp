// Colliders: the shapes an object has in the physics world.
//
//   BoxCollider      centre + full size (object space, scaled by the object)
//   SphereCollider   centre + radius (scaled by the largest axis of the object's scale)
//   CapsuleCollider  centre + radius + total height (caps included) along an axis
//   MeshCollider     the object's triangle mesh (its MeshFilter, or `mesh`); static or
//                    kinematic only
//
// A collider moves with the nearest enabled RigidBody on its object or above it;
// without one it is static (it may still be moved by its transform: it then
// pushes bodies like a kinematic one). A trigger (`isTrigger`) has no response:
// it only reports overlaps through onTriggerEnter/Stay/Exit.
//
// Friction and bounciness of two colliders combine by their average. Shape
// values are checked when the collider joins the world: a zero, negative or
// non-finite size leaves the collider out with a log line naming the object.
//
// Threading: main thread only, like every component.
#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/mesh.hpp"
#include "engine/core/registry.hpp"

namespace engine::physics {

class RigidBody;
class PhysicsWorld;

struct PhysicsMaterial {
  float friction = 0.6f;  // 0 slides freely; 1 grips (averaged with the other surface)
  float bounciness = 0;   // 0 no bounce .. 1 keeps all its speed (averaged)
};

enum class ColliderShape : uint8_t { Box, Sphere, Capsule, Mesh };

class Collider : public Component {
 public:
  ~Collider() override;

  virtual ColliderShape shape() const = 0;

  bool isTrigger() const { return mTrigger; }
  void setTrigger(bool trigger);
  // Offset of the shape from the object's origin, in object space.
  const Vec3& center() const { return mCenter; }
  void setCenter(const Vec3& center);
  const PhysicsMaterial& material() const { return mMaterial; }
  void setMaterial(const PhysicsMaterial& material);
  float friction() const { return mMaterial.friction; }
  void setFriction(float friction);
  float bounciness() const { return mMaterial.bounciness; }
  void setBounciness(float bounciness);

  // The body this collider moves with, or nullptr (static). Known once the
  // collider is in the world (enabled in a live scene).
  RigidBody* attachedRigidBody() const;
  // In the world now: enabled, active, and accepted (a bad shape is refused).
  bool inWorld() const;

  void onEnable() override;
  void onDisable() override;

  static void bind(ClassBuilder<Collider>& b);

 protected:
  Collider() = default;
  // Shape values changed: the world rebuilds the shape before its next use.
  void shapeChanged();

 private:
  friend class PhysicsWorld;
  friend struct WorldAccess;
  PhysicsWorld* mWorld = nullptr;
  uint32_t mSlot = 0;  // place in the world's collider table; 0 = not in a world
  bool mTrigger = false;
  Vec3 mCenter{0};
  PhysicsMaterial mMaterial;
};

class BoxCollider : public Collider {
 public:
  ColliderShape shape() const override { return ColliderShape::Box; }
  // Full extents along the object's axes (m, before the object's scale).
  const Vec3& size() const { return mSize; }
  void setSize(const Vec3& size);
  static void bind(ClassBuilder<BoxCollider>& b);

 private:
  Vec3 mSize{1};
};

class SphereCollider : public Collider {
 public:
  ColliderShape shape() const override { return ColliderShape::Sphere; }
  float radius() const { return mRadius; }
  void setRadius(float radius);
  static void bind(ClassBuilder<SphereCollider>& b);

 private:
  float mRadius = 0.5f;
};

enum class Axis : uint8_t { X = 0, Y = 1, Z = 2 };

class CapsuleCollider : public Collider {
 public:
  ColliderShape shape() const override { return ColliderShape::Capsule; }
  float radius() const { return mRadius; }
  void setRadius(float radius);
  // End to end, caps included; a height below 2 × radius makes a sphere.
  float height() const { return mHeight; }
  void setHeight(float height);
  // The object axis the capsule lies along.
  Axis direction() const { return mDirection; }
  void setDirection(Axis axis);
  static void bind(ClassBuilder<CapsuleCollider>& b);

 private:
  float mRadius = 0.5f;
  float mHeight = 2;
  Axis mDirection = Axis::Y;
};

class MeshCollider : public Collider {
 public:
  ColliderShape shape() const override { return ColliderShape::Mesh; }
  // The triangles: `mesh` when set, else the object's MeshFilter mesh.
  AssetRef<Mesh> sharedMesh() const;
  void setMesh(AssetRef<Mesh> mesh);
  // Degenerate triangles (repeated or collinear corners, non-finite or out-of-
  // range indices) dropped when the shape was last built.
  int droppedTriangles() const { return mDropped; }
  static void bind(ClassBuilder<MeshCollider>& b);

 private:
  friend class PhysicsWorld;
  friend struct WorldAccess;
  AssetRef<Mesh> mMesh;
  int mDropped = 0;
};

}  // namespace engine::physics
