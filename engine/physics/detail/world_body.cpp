// Building a rigid body's Bullet side: its solid parts as one object (a
// compound when there are several), the triggers riding on it, and the part
// the character solver sweeps.
#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/world_impl.hpp"

namespace engine::physics {

namespace {

// The absolute value of w matters because q and -q are the same rotation, so w = -1 is also no
// turn.
bool isIdentity(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return t.getOrigin().length2() < 1e-12f && std::abs(std::abs(q.w()) - 1) < 1e-6f;
}

// One shape shared by every body without usable colliders. It is static because the bodies keep
// only a plain pointer to it, which no Actor owns.
btEmptyShape& emptyShape() {
  static btEmptyShape shape;
  return shape;
}

}  // namespace

// Copies the simulated velocities back to the component, turning rad/s into degrees per second.
// addBodyActor reads them from there, which is how motion survives a rebuild.
void WorldImpl::saveBodyState(BodySlot& bs) {
  if (!bs.body || !bs.actor || !bs.actor->dynamic) return;
  WorldAccess::velocity(*bs.body) = toVec(bs.actor->rb->getLinearVelocity());
  WorldAccess::angularVelocity(*bs.body) = toVec(bs.actor->rb->getAngularVelocity()) * kRadToDeg;
}

// Tears down everything Bullet holds for the slot and builds it again from the current components.
// A slot whose body is gone is only cleaned up.
void WorldImpl::rebuildBody(uint32_t id) {
  BodySlot& bs = bodies[id];
  // Must come before the actor is destroyed, since the velocities live in its Bullet body.
  saveBodyState(bs);
  // The follower loop below ends only if destroyActor removes each actor from `followers`.
  if (bs.actor) destroyActor(bs.actor);
  while (!bs.followers.empty()) destroyActor(bs.followers.back());
  // The probe points to a collider's shape without owning it, so it goes before the shapes are
  // built anew. A sweepCollider of 0 stands for none.
  bs.probe.reset();
  bs.sweepCollider = 0;
  if (!bs.body) return;

  RigidBody& body = *bs.body;
  const Transform& t = body.object().transform();
  // Takes world poses into the body's frame. With an unrotated body at (10,0,0), a collider at
  // (10,2,0) gets the local position (0,2,0).
  const btTransform inverse = toBt(t.position(), t.rotation()).inverse();
  const bool kinematic = body.isKinematic();
  // Kinematic wins when a body is marked as both.
  const bool character = body.character() && !kinematic;

  std::vector<uint32_t> solids, triggers;
  for (uint32_t cid : bs.colliders) {
    ColliderSlot& s = colliders[cid];
    if (!s.collider) continue;
    std::shared_ptr<btCollisionShape> shape = buildShape(s);
    if (!shape) continue;
    if (s.collider->shape() == ColliderShape::Mesh && !kinematic && !character) {
      // The flag keeps the warning from repeating at each rebuild while it stays set.
      if (!s.refused)
        warnf(
            "{}: a MeshCollider cannot move with a dynamic body (mesh colliders are static or "
            "kinematic); left out of the physics",
            s.collider->object().path());
      s.refused = true;
      continue;
    }
    s.local = inverse * colliderPose(s);
    s.childVersion = s.collider->object().transform().version();
    (s.collider->isTrigger() ? triggers : solids).push_back(cid);
  }
  // If triggers are all the body has, they form its main actor and no followers are made. With a
  // solid part present, the main actor must keep its contact response, so triggers are split off.
  const bool mainIsTrigger = solids.empty() && !triggers.empty();
  addBodyActor(id, solids.empty() ? triggers : solids, mainIsTrigger, kinematic, character);
  // Triggers riding on a body that has solid parts get their own objects.
  if (!solids.empty()) addFollowers(id, triggers);
  if (character) chooseSweepPart(bs, solids, !solids.empty() || !triggers.empty());
}

void WorldImpl::addBodyActor(uint32_t id, const std::vector<uint32_t>& parts, bool trigger,
                             bool kinematic, bool character) {
  BodySlot& bs = bodies[id];
  RigidBody& body = *bs.body;
  SceneObject& o = body.object();
  const Transform& t = o.transform();
  auto a = std::make_unique<Actor>();
  a->kind = ActorKind::Body;
  a->body = id;
  a->object = &o;
  a->layer = o.layer();
  a->trigger = trigger;
  a->character = character;
  // Characters are kinematic to Bullet: they get zero mass, and the solver's forces don't move
  // them.
  a->kinematic = kinematic || character;
  a->dynamic = !a->kinematic;
  btCollisionShape* shape = &emptyShape();
  // A lone part sitting exactly on the body can be used directly. A lone part with an offset still
  // needs a compound, because a Bullet shape has no offset of its own.
  if (parts.size() == 1 && isIdentity(colliders[parts[0]].local)) {
    a->shape = colliders[parts[0]].shape;
    shape = a->shape.get();
    a->colliders = parts;
    colliders[parts[0]].child = -1;
  } else if (!parts.empty()) {
    a->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
    for (uint32_t cid : parts) {
      // Read before the child is added, so it equals the index the child is about to get: 0, then
      // 1, and so on. Outside a compound it is -1.
      colliders[cid].child = a->compound->getNumChildShapes();
      a->compound->addChildShape(colliders[cid].local, colliders[cid].shape.get());
      // The compound stores plain pointers to its children; these shared pointers keep them alive
      // as long as the actor.
      a->parts.push_back(colliders[cid].shape);
      a->colliders.push_back(cid);
    }
    shape = a->compound.get();
  }
  for (uint32_t cid : a->colliders) colliders[cid].actor = a.get();

  const float mass = a->dynamic ? body.mass() : 0.0f;
  btVector3 inertia(0, 0, 0);
  if (a->dynamic) {
    // The empty shape can't supply a useful inertia, and zero would stop the body from turning.
    // This is the value for a solid ball of radius 1: a mass of 10 gives 4 on each axis.
    if (a->colliders.empty()) {
      inertia = btVector3(1, 1, 1) * (0.4f * mass);  // a point mass still turns sensibly
    } else {
      shape->calculateLocalInertia(mass, inertia);
    }
  }
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = toBt(t.position(), t.rotation());
  // A Bullet body has a single friction and bounciness, so the first part speaks for all of them.
  const Collider* first = a->colliders.empty() ? nullptr : colliders[a->colliders[0]].collider;
  info.m_friction = first ? first->friction() : PhysicsMaterial{}.friction;
  info.m_restitution = first ? first->bounciness() : 0.0f;
  info.m_linearDamping = std::clamp(body.drag(), 0.0f, 1.0f);
  info.m_angularDamping = std::clamp(body.angularDrag(), 0.0f, 1.0f);
  info.m_linearSleepingThreshold = body.sleepVelocity();
  info.m_angularSleepingThreshold = body.sleepAngularVelocity() * kDegToRad;
  a->rb = std::make_unique<btRigidBody>(info);
  btRigidBody& rb = *a->rb;
  rb.setUserPointer(a.get());
  int flags = a->kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : 0;
  if (a->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  rb.setCollisionFlags(flags);
  // Set before the body joins the world, because Bullet gives world gravity to a dynamic body as
  // it is added unless this flag is present.
  if (!body.useGravity() || a->kinematic) rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  const glm::bvec3 fp = body.freezePosition(), fr = body.freezeRotation();
  // A factor of 0 cancels movement or turning on that axis, and 1 leaves it free.
  rb.setLinearFactor(btVector3(fp.x ? 0 : 1, fp.y ? 0 : 1, fp.z ? 0 : 1));
  rb.setAngularFactor(btVector3(fr.x ? 0 : 1, fr.y ? 0 : 1, fr.z ? 0 : 1));
  if (a->dynamic && body.collisionDetection() == CollisionDetection::Continuous &&
      !a->colliders.empty()) {
    btVector3 lo, hi;
    // The bounds in the body's own frame give the thinnest side. For 1 x 2 x 0.4, sweeping starts
    // once a step moves more than 0.2, with a ball of radius 0.16 that fits inside the shape.
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 e = hi - lo;
    const float smallest = std::min({e.x(), e.y(), e.z()});
    rb.setCcdMotionThreshold(smallest * 0.5f);
    rb.setCcdSweptSphereRadius(smallest * 0.4f);
  }
  if (a->dynamic) {
    // Scaling by the factors drops any stored speed along frozen axes.
    rb.setLinearVelocity(toBt(WorldAccess::velocity(body)) * rb.getLinearFactor());
    rb.setAngularVelocity(toBt(WorldAccess::angularVelocity(body) * kDegToRad) *
                          rb.getAngularFactor());
  }
  // Previous and current pose start equal, so the new actor shows no movement between them.
  a->position = a->previousPosition = t.position();
  a->rotation = a->previousRotation = t.rotation();
  a->scale = t.lossyScale();
  a->version = t.version();
  addToWorld(*a);
  if (!a->kinematic) {
    if (!body.useGravity()) rb.setGravity(btVector3(0, 0, 0));
    if (!body.canSleep()) rb.setActivationState(DISABLE_DEACTIVATION);
  }
  // The plain pointer is taken before ownership moves into `actors`; moving the unique_ptr leaves
  // the Actor at the same address.
  bs.actor = a.get();
  actors.push_back(std::move(a));
}

// Gives each trigger its own kinematic object without contact response. `offset` keeps its pose
// relative to the body, and the start transform is that offset applied to the body's pose.
void WorldImpl::addFollowers(uint32_t id, const std::vector<uint32_t>& triggers) {
  BodySlot& bs = bodies[id];
  SceneObject& o = bs.body->object();
  const Transform& t = o.transform();
  const btTransform pose = toBt(t.position(), t.rotation());
  for (uint32_t cid : triggers) {
    ColliderSlot& s = colliders[cid];
    auto f = std::make_unique<Actor>();
    f->kind = ActorKind::Follower;
    f->body = id;
    f->object = &o;
    // The layer comes from the collider's own object, which may be a different one from the
    // body's.
    f->layerObject = &s.collider->object();
    f->layer = f->layerObject->layer();
    f->trigger = true;
    f->kinematic = true;
    f->shape = s.shape;
    f->colliders = {cid};
    f->offset = s.local;
    btRigidBody::btRigidBodyConstructionInfo fi(0, nullptr, s.shape.get());
    fi.m_startWorldTransform = pose * s.local;
    f->rb = std::make_unique<btRigidBody>(fi);
    f->rb->setUserPointer(f.get());
    f->rb->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
    f->position = f->previousPosition = t.position();
    f->rotation = f->previousRotation = t.rotation();
    f->version = t.version();
    s.actor = f.get();
    s.child = -1;
    addToWorld(*f);
    bs.followers.push_back(f.get());
    actors.push_back(std::move(f));
  }
}

// The solver sweeps one convex part: the first capsule, else the first convex part.
void WorldImpl::chooseSweepPart(BodySlot& bs, const std::vector<uint32_t>& solids,
                                bool anyCollider) {
  // Capsules get a pass of their own, so one listed after a box is still preferred.
  for (uint32_t cid : solids)
    if (colliders[cid].collider->shape() == ColliderShape::Capsule) {
      bs.sweepCollider = cid;
      break;
    }
  if (!bs.sweepCollider)
    for (uint32_t cid : solids)
      if (colliders[cid].shape->isConvex()) {
        bs.sweepCollider = cid;
        break;
      }
  if (bs.sweepCollider) {
    bs.probe = std::make_unique<btCollisionObject>();
    // Borrows the shape from the collider slot, so the probe must not be used after that shape is
    // released.
    bs.probe->setCollisionShape(colliders[bs.sweepCollider].shape.get());
  } else if (anyCollider) {
    warnf(
        "{}: a character body needs a CapsuleCollider (or another convex collider); it "
        "stands still",
        bs.body->object().path());
  }
}

}  // namespace engine::physics
