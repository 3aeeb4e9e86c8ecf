// What a behaviour's onCollisionEnter receives: the other side of a contact
// that began during the last physics step, with where and how fast.
//
// Pointers are valid during the callback (and until the end of the frame);
// keep a Ref<> to hold on to the other side longer.
#pragma once

#include <array>
#include <span>

#include "engine/core/math.hpp"

namespace engine {
class SceneObject;
}

namespace engine::physics {

class Collider;
class RigidBody;

struct ContactPoint {
  Vec3 point{0};         // world position of the contact (midway between the two surfaces)
  Vec3 normal{0, 1, 0};  // unit; points from the other collider toward this one
  float separation = 0;  // gap between the surfaces there (m); negative when they overlap
};

struct Collision {
  static constexpr int kMaxContacts = 4;

  Collider* collider = nullptr;      // the other collider
  SceneObject* object = nullptr;     // the other collider's object
  RigidBody* body = nullptr;         // the other's rigid body, nullptr for a static collider
  Collider* thisCollider = nullptr;  // the receiver's own collider that was touched
  // The other's velocity minus this one's just before they met (m/s): a box
  // thrown at a wall at 5 m/s gives the wall +5 along the throw, the box -5.
  Vec3 relativeVelocity{0};
  int contactCount = 0;  // 1..kMaxContacts
  std::array<ContactPoint, kMaxContacts> contacts{};

  std::span<const ContactPoint> contactPoints() const {
    return {contacts.data(), static_cast<size_t>(contactCount)};
  }
};

}  // namespace engine::physics
