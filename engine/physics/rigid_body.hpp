// RigidBody: makes an object move under physics. The colliders on its object
// and on its children (down to another body) make up its shape.
//
// Three ways to move:
//   dynamic    (default) gravity, contacts, forces and velocity move it.
//   kinematic  (isKinematic) it goes where its transform or movePosition puts
//              it and pushes dynamic bodies out of the way; nothing pushes it.
//   character  (character) a walking body for the player: movePosition gives
//              the wanted step and the movement solver sweeps the capsule
//              there — sliding along walls, climbing steps up to stepHeight,
//              standing still on slopes up to slopeLimit, falling under
//              gravity, never passing through walls. Give it a CapsuleCollider;
//              its rotation is the transform's (physics never turns it).
//
// The truth and the picture. After each fixed step the world writes the
// body's pose to its transform, so game code reads the physics result there.
// With `interpolate` on, the renderer is shown a pose blended between the
// last two steps: the transform holds it only between the frame's preRender
// and its end, and is the true pose again before the next frame's input.
// position()/rotation() always return the true pose.
//
// Units: m, m/s, kg; angles and angular velocity in degrees (per second).
// Threading: main thread only.
#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"

namespace engine::physics {

class PhysicsWorld;

enum class ForceMode : uint8_t {
  Force,           // N, applied over the next step (uses mass)
  Impulse,         // N·s, at once (uses mass)
  Acceleration,    // m/s², over the next step (ignores mass)
  VelocityChange,  // m/s, at once (ignores mass)
};

enum class CollisionDetection : uint8_t {
  Discrete,    // contacts found at step positions (props, the default)
  Continuous,  // swept between steps: fast small bodies never pass through thin walls
};

class RigidBody : public Component {
 public:
  ~RigidBody() override;

  // Mass (kg, > 0; other values are refused with a log line).
  float mass() const { return mMass; }
  void setMass(float kg);
  bool isKinematic() const { return mKinematic; }
  void setKinematic(bool kinematic);
  bool useGravity() const { return mUseGravity; }
  void setUseGravity(bool on);
  bool character() const { return mCharacter; }
  void setCharacter(bool on);

  // Linear velocity (m/s) and angular velocity (deg/s) in world space. A
  // character reports how fast it actually moved during the last step.
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& degreesPerSecond);
  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  // Torque in N·m (Force, Impulse: N·m·s); Acceleration and VelocityChange in deg/s² and deg/s.
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

  // Fraction of the speed lost per second (0..1): 0.1 keeps 90 % after 1 s.
  float drag() const { return mDrag; }
  void setDrag(float perSecond);
  float angularDrag() const { return mAngularDrag; }
  void setAngularDrag(float perSecond);

  // Freeze motion along / rotation about world axes (x, y, z).
  glm::bvec3 freezePosition() const { return mFreezePosition; }
  void setFreezePosition(glm::bvec3 axes);
  glm::bvec3 freezeRotation() const { return mFreezeRotation; }
  void setFreezeRotation(glm::bvec3 axes);

  // Where the body will be after the next step. Kinematic: it travels there
  // during the step (and pushes what is in the way); character: the solver
  // walks it there as far as the world lets it; dynamic: it is placed there.
  // The last call before a step wins. Non-finite values are refused.
  void movePosition(const Vec3& position);
  void moveRotation(const Quat& rotation);
  // The true pose of the body (see "the truth and the picture" above).
  Vec3 position() const;
  Quat rotation() const;

  // Sleeping: a body slower than both thresholds for 2 s stops being
  // simulated until something touches it or it is woken.
  bool isSleeping() const;
  void wakeUp();
  void sleep();
  bool canSleep() const { return mCanSleep; }
  void setCanSleep(bool on);
  float sleepVelocity() const { return mSleepVelocity; }  // m/s
  void setSleepVelocity(float metresPerSecond);
  float sleepAngularVelocity() const { return mSleepAngularVelocity; }  // deg/s
  void setSleepAngularVelocity(float degreesPerSecond);

  CollisionDetection collisionDetection() const { return mDetection; }
  void setCollisionDetection(CollisionDetection mode);
  bool interpolate() const { return mInterpolate; }
  void setInterpolate(bool on) { mInterpolate = on; }

  // Character tuning and state.
  float stepHeight() const { return mStepHeight; }  // tallest step climbed (m)
  void setStepHeight(float metres);
  float slopeLimit() const { return mSlopeLimit; }  // steepest walkable slope (deg)
  void setSlopeLimit(float degrees);
  bool isGrounded() const { return mGrounded; }
  Vec3 groundNormal() const { return mGroundNormal; }

  // In the world now (enabled in a live scene).
  bool inWorld() const { return mSlot != 0; }

  void onEnable() override;
  void onDisable() override;

  static void bind(ClassBuilder<RigidBody>& b);

 private:
  friend class PhysicsWorld;
  friend struct WorldAccess;
  void changed();  // a setting that needs the body rebuilt

  PhysicsWorld* mWorld = nullptr;
  uint32_t mSlot = 0;

  float mMass = 1;
  bool mKinematic = false;
  bool mUseGravity = true;
  bool mCharacter = false;
  float mDrag = 0;
  float mAngularDrag = 0.05f;
  glm::bvec3 mFreezePosition{false};
  glm::bvec3 mFreezeRotation{false};
  bool mCanSleep = true;
  float mSleepVelocity = 0.5f;
  float mSleepAngularVelocity = 30;
  CollisionDetection mDetection = CollisionDetection::Discrete;
  bool mInterpolate = true;
  float mStepHeight = 0.35f;
  float mSlopeLimit = 45;

  // State kept while the body is not in the world (and carried across rebuilds).
  Vec3 mVelocity{0};
  Vec3 mAngularVelocity{0};
  bool mGrounded = false;
  Vec3 mGroundNormal{0, 1, 0};
};

}  // namespace engine::physics
