/*
 * Keeps a body's settings and motion in the component's own fields and passes them on to its actor
 * in the physics world when there is one. Setters that call changed() leave the rebuild to the
 * world; drag, freezing and sleep thresholds go straight to the actor that live() finds. live()
 * flushes pending changes first, so a read or a push after a setter meets the rebuilt actor.
 * movePosition and moveRotation only leave a request on the body's slot. Values that fail their
 * check are logged and dropped before any field changes.
 */
#include "engine/physics/rigid_body.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/world_impl.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine::physics {

namespace {

// The body's slot and actor in its world, after pending changes are built.
struct Live {
  BodySlot* slot = nullptr;
  Actor* actor = nullptr;
};

// Slot 0 means the body is in no world. The slot is looked up after flush(), so what is returned
// reflects the pending changes. The actor can still be null, and callers test it. Fetch a new Live
// in each method instead of keeping one.
Live live(PhysicsWorld* world, uint32_t slot) {
  if (!world || !slot) return {};
  WorldImpl& w = world->impl();
  w.flush();
  BodySlot& bs = w.bodies[slot];
  return {&bs, bs.actor};
}

// True means the caller must return without storing the value. The `what` text is an argument, so
// a caller that formats it pays for that on good values too.
bool refused(const RigidBody& b, std::string_view what, bool ok) {
  if (!ok) warnf("{}: RigidBody {}; kept the old value", b.object().path(), what);
  return !ok;
}

}  // namespace

// mWorld is null for a body that was never added, and then there is nothing to take out.
RigidBody::~RigidBody() {
  if (mWorld) mWorld->remove(*this);
}

void RigidBody::onEnable() { scene().system<PhysicsWorld>().add(*this); }

void RigidBody::onDisable() {
  if (mWorld) mWorld->remove(*this);
}

void RigidBody::changed() {
  if (mWorld) mWorld->changed(*this);
}

void RigidBody::setMass(float kg) {
  // addForce divides by mMass, so zero must never be stored. NaN and infinity fail std::isfinite.
  if (refused(*this, fmt::format("mass {} must be positive and finite", kg),
              std::isfinite(kg) && kg > 0))
    return;
  mMass = kg;
  changed();
}

void RigidBody::setKinematic(bool kinematic) {
  // Also protects the stored motion: without this return, setting false on a body that is already
  // dynamic would clear its velocities.
  if (mKinematic == kinematic) return;
  mKinematic = kinematic;
  if (!kinematic) mVelocity = mAngularVelocity = Vec3(0);  // let go: it starts at rest
  changed();
}

void RigidBody::setUseGravity(bool on) {
  if (mUseGravity == on) return;
  mUseGravity = on;
  changed();
}

void RigidBody::setCharacter(bool on) {
  if (mCharacter == on) return;
  mCharacter = on;
  changed();
}

// Three sources: Bullet's own velocity for a dynamic body, the actor's preStepVelocity for a
// kinematic body or character, and the stored field while there is no actor.
Vec3 RigidBody::velocity() const {
  Live l = live(mWorld, mSlot);
  if (l.actor) {
    if (l.actor->dynamic) return toVec(l.actor->rb->getLinearVelocity());
    return l.actor->preStepVelocity;
  }
  return mVelocity;
}

void RigidBody::setVelocity(const Vec3& v) {
  if (refused(*this, "velocity must be finite", isFinite(v))) return;
  // Stored before the actor is looked up, so a body outside the world keeps the value. For a
  // kinematic actor this field is all that changes.
  mVelocity = v;
  Live l = live(mWorld, mSlot);
  if (!l.actor) return;
  if (l.actor->dynamic) {
    // Bullet's setter does not apply the linear factor, which is 0 on frozen axes. With y frozen,
    // (1, 5, 0) becomes (1, 0, 0).
    l.actor->rb->setLinearVelocity(toBt(v) * l.actor->rb->getLinearFactor());
    // Zero does not wake the body, so code that sets zero every step does not keep it awake.
    if (glm::dot(v, v) > 0) l.actor->rb->activate(true);
  } else if (l.actor->character) {
    l.slot->carried = v;
    // With a ground normal of (0, 1, 0), walking at (3, 0, 0) gives 0 and stays grounded; (0, 4,
    // 0) gives 4 and clears the flag.
    if (glm::dot(v, mGroundNormal) > 0) mGrounded = false;  // a launch leaves the ground
  }
}

Vec3 RigidBody::angularVelocity() const {
  Live l = live(mWorld, mSlot);
  // Bullet works in radians per second, this class in degrees. An actor that is not dynamic
  // reports zero, whatever mAngularVelocity holds.
  if (l.actor && l.actor->dynamic) return toVec(l.actor->rb->getAngularVelocity()) * kRadToDeg;
  return l.actor ? Vec3(0) : mAngularVelocity;
}

void RigidBody::setAngularVelocity(const Vec3& degreesPerSecond) {
  if (refused(*this, "angular velocity must be finite", isFinite(degreesPerSecond))) return;
  mAngularVelocity = degreesPerSecond;
  Live l = live(mWorld, mSlot);
  if (l.actor && l.actor->dynamic) {
    l.actor->rb->setAngularVelocity(toBt(degreesPerSecond * kDegToRad) *
                                    l.actor->rb->getAngularFactor());
    l.actor->rb->activate(true);
  }
}

// Takes one of three paths: without an actor the stored velocity changes, a character gets every
// mode turned into a velocity change on its slot, and a dynamic body hands the force to Bullet.
void RigidBody::addForce(const Vec3& force, ForceMode mode) {
  if (refused(*this, "force must be finite", isFinite(force))) return;
  Live l = live(mWorld, mSlot);
  const float dt = static_cast<float>(ctx().clock.fixedDeltaTime());
  if (!l.actor) {
    // Not simulated yet: only the instant kinds have anything to change.
    if (mode == ForceMode::Impulse) mVelocity += force / mMass;
    if (mode == ForceMode::VelocityChange) mVelocity += force;
    return;
  }
  if (l.actor->character) {
    // VelocityChange is used as given; the other modes are converted below. At 60 kg and a 0.02 s
    // step, a Force of 600 N adds 600 / 60 * 0.02 = 0.2 m/s, and an Impulse of 120 N·s adds 2 m/s.
    Vec3 dv = force;
    if (mode == ForceMode::Force) dv = force / mMass * dt;
    if (mode == ForceMode::Acceleration) dv = force * dt;
    if (mode == ForceMode::Impulse) dv = force / mMass;
    l.slot->carried += dv;
    if (glm::dot(dv, mGroundNormal) > 0) mGrounded = false;
    return;
  }
  if (!l.actor->dynamic) return;  // nothing pushes a kinematic body
  btRigidBody& rb = *l.actor->rb;
  // Bullet's apply calls do not wake a sleeping body, so it is activated first.
  rb.activate(true);
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(toBt(force)); break;
    // Bullet divides by the mass later, which cancels this factor: 3 m/s² on 2 kg is passed as 6 N
    // and gives 3 m/s² again.
    case ForceMode::Acceleration: rb.applyCentralForce(toBt(force * mMass)); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(toBt(force)); break;
    case ForceMode::VelocityChange:
      // The force and impulse calls apply the linear factor themselves; setLinearVelocity does
      // not, so frozen axes are masked here.
      rb.setLinearVelocity(rb.getLinearVelocity() + toBt(force) * rb.getLinearFactor());
      break;
  }
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
  if (refused(*this, "torque must be finite", isFinite(torque))) return;
  Live l = live(mWorld, mSlot);
  // Unlike addForce, nothing is stored for later: torque on a body without a dynamic actor is
  // dropped.
  if (!l.actor || !l.actor->dynamic) return;
  btRigidBody& rb = *l.actor->rb;
  rb.activate(true);
  switch (mode) {
    case ForceMode::Force: rb.applyTorque(toBt(torque)); break;
    case ForceMode::Acceleration:  // deg/s², over the next step
      // Adds the whole step's gain at once, without the body's inertia: 90 deg/s² over 0.02 s adds
      // 1.8 deg/s.
      rb.setAngularVelocity(
          rb.getAngularVelocity() +
          toBt(torque * (kDegToRad * static_cast<float>(ctx().clock.fixedDeltaTime()))) *
              rb.getAngularFactor());
      break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(toBt(torque)); break;
    case ForceMode::VelocityChange:
      rb.setAngularVelocity(rb.getAngularVelocity() +
                            toBt(torque * kDegToRad) * rb.getAngularFactor());
      break;
  }
}

void RigidBody::setDrag(float perSecond) {
  if (refused(*this, fmt::format("drag {} must be within 0..1", perSecond),
              std::isfinite(perSecond) && perSecond >= 0 && perSecond <= 1))
    return;
  mDrag = perSecond;
  Live l = live(mWorld, mSlot);
  // setDamping takes both values together, so the unchanged one goes along; setAngularDrag does
  // the same.
  if (l.actor) l.actor->rb->setDamping(mDrag, mAngularDrag);
}

void RigidBody::setAngularDrag(float perSecond) {
  if (refused(*this, fmt::format("angular drag {} must be within 0..1", perSecond),
              std::isfinite(perSecond) && perSecond >= 0 && perSecond <= 1))
    return;
  mAngularDrag = perSecond;
  Live l = live(mWorld, mSlot);
  if (l.actor) l.actor->rb->setDamping(mDrag, mAngularDrag);
}

void RigidBody::setFreezePosition(glm::bvec3 axes) {
  mFreezePosition = axes;
  Live l = live(mWorld, mSlot);
  if (!l.actor) return;
  const btVector3 factor(axes.x ? 0 : 1, axes.y ? 0 : 1, axes.z ? 0 : 1);
  l.actor->rb->setLinearFactor(factor);
  // The factor only scales later forces and impulses, so speed already there must be cut as well
  // or the body would drift on. Freezing y turns (2, -3, 0) into (2, 0, 0).
  l.actor->rb->setLinearVelocity(l.actor->rb->getLinearVelocity() * factor);
}

void RigidBody::setFreezeRotation(glm::bvec3 axes) {
  mFreezeRotation = axes;
  Live l = live(mWorld, mSlot);
  if (!l.actor) return;
  const btVector3 factor(axes.x ? 0 : 1, axes.y ? 0 : 1, axes.z ? 0 : 1);
  l.actor->rb->setAngularFactor(factor);
  l.actor->rb->setAngularVelocity(l.actor->rb->getAngularVelocity() * factor);
}

void RigidBody::movePosition(const Vec3& position) {
  if (refused(*this, "movePosition needs a finite position", isFinite(position))) return;
  // Outside the world no step will take up a request, so the transform moves at once.
  if (!mWorld || !mSlot) {
    transform().setPosition(position);
    return;
  }
  // The request lives on the slot, not the actor, so it needs no flush. A later call overwrites
  // the target.
  BodySlot& bs = mWorld->impl().bodies[mSlot];
  bs.moveRequested = true;
  bs.targetPosition = position;
}

void RigidBody::moveRotation(const Quat& rotation) {
  if (refused(*this, "moveRotation needs a finite rotation", isFinite(rotation))) return;
  // Bodies need unit rotations. glm::normalize turns a zero quaternion, which passes the finite
  // check, into the identity.
  const Quat q = glm::normalize(rotation);
  if (!mWorld || !mSlot) {
    transform().setRotation(q);
    return;
  }
  BodySlot& bs = mWorld->impl().bodies[mSlot];
  bs.turnRequested = true;
  bs.targetRotation = q;
}

Vec3 RigidBody::position() const {
  Live l = live(mWorld, mSlot);
  // Read from the actor because the transform may hold a blended pose during rendering. A
  // requested move is not looked at here.
  return l.actor ? l.actor->position : transform().position();
}

Quat RigidBody::rotation() const {
  Live l = live(mWorld, mSlot);
  return l.actor ? l.actor->rotation : transform().rotation();
}

bool RigidBody::isSleeping() const {
  Live l = live(mWorld, mSlot);
  return l.actor && l.actor->dynamic && l.actor->rb->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::wakeUp() {
  Live l = live(mWorld, mSlot);
  if (l.actor && l.actor->dynamic) l.actor->rb->activate(true);
}

void RigidBody::sleep() {
  Live l = live(mWorld, mSlot);
  if (!l.actor || !l.actor->dynamic) return;
  // Speeds are cleared first so that the body does not carry on with its old motion when something
  // wakes it.
  l.actor->rb->setLinearVelocity(btVector3(0, 0, 0));
  l.actor->rb->setAngularVelocity(btVector3(0, 0, 0));
  l.actor->rb->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::setCanSleep(bool on) {
  if (mCanSleep == on) return;
  mCanSleep = on;
  changed();
}

void RigidBody::setSleepVelocity(float v) {
  if (refused(*this, "sleep velocity must be finite and not negative", std::isfinite(v) && v >= 0))
    return;
  mSleepVelocity = v;
  Live l = live(mWorld, mSlot);
  if (l.actor)
    l.actor->rb->setSleepingThresholds(mSleepVelocity, mSleepAngularVelocity * kDegToRad);
}

void RigidBody::setSleepAngularVelocity(float v) {
  if (refused(*this, "sleep angular velocity must be finite and not negative",
              std::isfinite(v) && v >= 0))
    return;
  mSleepAngularVelocity = v;
  Live l = live(mWorld, mSlot);
  if (l.actor)
    l.actor->rb->setSleepingThresholds(mSleepVelocity, mSleepAngularVelocity * kDegToRad);
}

void RigidBody::setCollisionDetection(CollisionDetection mode) {
  if (mDetection == mode) return;
  mDetection = mode;
  changed();
}

void RigidBody::setStepHeight(float metres) {
  if (refused(*this, "step height must be finite and not negative",
              std::isfinite(metres) && metres >= 0))
    return;
  // Only the field changes: no rebuild is asked for and nothing is passed to an actor.
  mStepHeight = metres;
}

void RigidBody::setSlopeLimit(float degrees) {
  if (refused(*this, "slope limit must be within 0..89 degrees",
              std::isfinite(degrees) && degrees >= 0 && degrees <= 89))
    return;
  mSlopeLimit = degrees;
}

void RigidBody::bind(ClassBuilder<RigidBody>& b) {
  // The numbers must match the order of the enumerators in CollisionDetection.
  registerEnum<CollisionDetection>("CollisionDetection", {{"Discrete", 0}, {"Continuous", 1}});
  // The accessors are plain function pointers, so the lambdas given below cannot capture anything.
  auto axis = [&b](const char* name, bool (*get)(const RigidBody&), void (*set)(RigidBody&, bool)) {
    b.property(name, get, set);
  };
  b.property("mass", &RigidBody::mass, &RigidBody::setMass)
      .property("isKinematic", &RigidBody::isKinematic, &RigidBody::setKinematic)
      .property("useGravity", &RigidBody::useGravity, &RigidBody::setUseGravity)
      .property("character", &RigidBody::character, &RigidBody::setCharacter)
      .property("velocity", &RigidBody::velocity, &RigidBody::setVelocity)
      .property("angularVelocity", &RigidBody::angularVelocity, &RigidBody::setAngularVelocity)
      .property("drag", &RigidBody::drag, &RigidBody::setDrag)
      .property("angularDrag", &RigidBody::angularDrag, &RigidBody::setAngularDrag)
      .property("canSleep", &RigidBody::canSleep, &RigidBody::setCanSleep)
      .property("sleepVelocity", &RigidBody::sleepVelocity, &RigidBody::setSleepVelocity)
      .property("sleepAngularVelocity", &RigidBody::sleepAngularVelocity,
                &RigidBody::setSleepAngularVelocity)
      .property("collisionDetection", &RigidBody::collisionDetection,
                &RigidBody::setCollisionDetection)
      .property("interpolate", &RigidBody::interpolate, &RigidBody::setInterpolate)
      .property("stepHeight", &RigidBody::stepHeight, &RigidBody::setStepHeight)
      .property("slopeLimit", &RigidBody::slopeLimit, &RigidBody::setSlopeLimit);
  // Per axis, as scene files write them.
  axis(
      "freezePositionX", [](const RigidBody& r) { return r.mFreezePosition.x; },
      [](RigidBody& r, bool on) {
        // The setter takes all three axes, so the other two are read back: turning x on over (0,
        // 1, 0) gives (1, 1, 0).
        r.setFreezePosition({on, r.mFreezePosition.y, r.mFreezePosition.z});
      });
  axis(
      "freezePositionY", [](const RigidBody& r) { return r.mFreezePosition.y; },
      [](RigidBody& r, bool on) {
        r.setFreezePosition({r.mFreezePosition.x, on, r.mFreezePosition.z});
      });
  axis(
      "freezePositionZ", [](const RigidBody& r) { return r.mFreezePosition.z; },
      [](RigidBody& r, bool on) {
        r.setFreezePosition({r.mFreezePosition.x, r.mFreezePosition.y, on});
      });
  axis(
      "freezeRotationX", [](const RigidBody& r) { return r.mFreezeRotation.x; },
      [](RigidBody& r, bool on) {
        r.setFreezeRotation({on, r.mFreezeRotation.y, r.mFreezeRotation.z});
      });
  axis(
      "freezeRotationY", [](const RigidBody& r) { return r.mFreezeRotation.y; },
      [](RigidBody& r, bool on) {
        r.setFreezeRotation({r.mFreezeRotation.x, on, r.mFreezeRotation.z});
      });
  axis(
      "freezeRotationZ", [](const RigidBody& r) { return r.mFreezeRotation.z; },
      [](RigidBody& r, bool on) {
        r.setFreezeRotation({r.mFreezeRotation.x, r.mFreezeRotation.y, on});
      });
  b.method("wakeUp", &RigidBody::wakeUp).method("sleep", &RigidBody::sleep);
}
GH_REGISTER_COMPONENT(RigidBody);

}  // namespace engine::physics
