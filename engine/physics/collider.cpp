/*
 * Holds the settings of the collider components and keeps the physics world informed of them. A
 * collider joins its scene's PhysicsWorld when enabled and leaves it when disabled or destroyed.
 * Setters store the value and then go through shapeChanged(), which tells the world only if the
 * collider belongs to one. Questions about the simulated state flush the world first and then read
 * the collider's slot.
 */
#include "engine/physics/collider.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/world_impl.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine::physics {

namespace {
// True means the value was refused and logged, and the caller must leave its state alone.
bool refuseValue(const Component& c, std::string_view what, float v) {
  if (std::isfinite(v)) return false;
  warnf("{}: {} {} must be a finite number; kept", c.object().path(), c.typeName(), what);
  return true;
}
}  // namespace

Collider::~Collider() {
  if (mWorld) mWorld->remove(*this);
}

void Collider::onEnable() { scene().system<PhysicsWorld>().add(*this); }

void Collider::onDisable() {
  if (mWorld) mWorld->remove(*this);
}

void Collider::shapeChanged() {
  // Outside a world there is nothing to tell; the stored value simply waits.
  if (mWorld) mWorld->changed(*this);
}

void Collider::setTrigger(bool trigger) {
  // Setting the same value again must not cost a shape update.
  if (mTrigger == trigger) return;
  mTrigger = trigger;
  shapeChanged();
}

void Collider::setCenter(const Vec3& center) {
  if (!isFinite(center)) {
    warnf("{}: {} center must be finite; kept", object().path(), typeName());
    return;
  }
  mCenter = center;
  shapeChanged();
}

void Collider::setMaterial(const PhysicsMaterial& m) {
  // One bad value refuses the whole material, so friction and bounciness change together or not at
  // all.
  if (refuseValue(*this, "friction", m.friction) || refuseValue(*this, "bounciness", m.bounciness))
    return;
  // Finite values out of range are pulled in silently: friction -0.5 becomes 0 and bounciness 1.5
  // becomes 1. Friction has no upper limit.
  mMaterial = {std::max(0.0f, m.friction), std::clamp(m.bounciness, 0.0f, 1.0f)};
  shapeChanged();
}

void Collider::setFriction(float friction) { setMaterial({friction, mMaterial.bounciness}); }
void Collider::setBounciness(float bounciness) { setMaterial({mMaterial.friction, bounciness}); }

RigidBody* Collider::attachedRigidBody() const {
  if (!mWorld || !mSlot) return nullptr;
  WorldImpl& w = mWorld->impl();
  // Flush before reading the slot, so changes made just before this call count in the answer. Body
  // index 0 means no body.
  w.flush();
  const uint32_t b = w.colliders[mSlot].body;
  return b ? w.bodies[b].body : nullptr;
}

bool Collider::inWorld() const {
  if (!mWorld || !mSlot) return false;
  WorldImpl& w = mWorld->impl();
  w.flush();
  // Having a slot is not enough; the slot must also hold an actor after the flush.
  return w.colliders[mSlot].actor != nullptr;
}

void Collider::bind(ClassBuilder<Collider>& b) {
  // Properties are written through the setters, so bound values get the same checks as those set
  // in code.
  b.property("isTrigger", &Collider::isTrigger, &Collider::setTrigger)
      .property("center", &Collider::center, &Collider::setCenter)
      .property("friction", &Collider::friction, &Collider::setFriction)
      .property("bounciness", &Collider::bounciness, &Collider::setBounciness);
}
GH_REGISTER_COMPONENT(Collider);

// Sizes are stored as given; the world checks them when it builds the shape,
// so a bad value is reported once, naming the object.
void BoxCollider::setSize(const Vec3& size) {
  mSize = size;
  shapeChanged();
}
void BoxCollider::bind(ClassBuilder<BoxCollider>& b) {
  b.base<Collider>().property("size", &BoxCollider::size, &BoxCollider::setSize);
}
GH_REGISTER_COMPONENT(BoxCollider);

void SphereCollider::setRadius(float radius) {
  mRadius = radius;
  shapeChanged();
}
void SphereCollider::bind(ClassBuilder<SphereCollider>& b) {
  b.base<Collider>().property("radius", &SphereCollider::radius, &SphereCollider::setRadius);
}
GH_REGISTER_COMPONENT(SphereCollider);

void CapsuleCollider::setRadius(float radius) {
  mRadius = radius;
  shapeChanged();
}
void CapsuleCollider::setHeight(float height) {
  mHeight = height;
  shapeChanged();
}
void CapsuleCollider::setDirection(Axis axis) {
  mDirection = axis;
  shapeChanged();
}
void CapsuleCollider::bind(ClassBuilder<CapsuleCollider>& b) {
  registerEnum<Axis>("Axis", {{"X", 0}, {"Y", 1}, {"Z", 2}});
  b.base<Collider>()
      .property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius)
      .property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight)
      .property("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection);
}
GH_REGISTER_COMPONENT(CapsuleCollider);

// The collider's own mesh wins; without one, the mesh of the MeshFilter on the same object is
// looked up on each call. Null when there is neither.
AssetRef<Mesh> MeshCollider::sharedMesh() const {
  if (mMesh) return mMesh;
  auto* filter = object().getComponent<MeshFilter>();
  return filter ? filter->mesh : nullptr;
}
void MeshCollider::setMesh(AssetRef<Mesh> mesh) {
  // Passing null returns the collider to the MeshFilter's mesh.
  mMesh = std::move(mesh);
  shapeChanged();
}
void MeshCollider::bind(ClassBuilder<MeshCollider>& b) {
  // Reads mMesh rather than sharedMesh(), so a mesh borrowed from the MeshFilter does not show up
  // as the collider's own.
  b.base<Collider>().property("mesh", &MeshCollider::mMesh, &MeshCollider::setMesh);
}
GH_REGISTER_COMPONENT(MeshCollider);

}  // namespace engine::physics
