// Building the Bullet side: slots, actors, shapes, and the flush that turns
// enables, disables and changed values into Bullet objects.
#include <algorithm>

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/world_impl.hpp"

namespace engine::physics {

namespace {

// Surfaces meet with the average of their friction and of their bounciness
// (Bullet multiplies by default, which makes any bounce on a dead floor vanish).
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

bool isIdentity(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return t.getOrigin().length2() < 1e-12f && std::abs(std::abs(q.w()) - 1) < 1e-6f;
}

btEmptyShape& emptyShape() {
  static btEmptyShape shape;
  return shape;
}

}  // namespace

bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  const Actor* a = actorOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
  const Actor* b = actorOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
  if (!a || !b || a == b) return false;
  if (a->body != 0 && a->body == b->body) return false;  // parts of one body
  if (a->trigger || b->trigger) return true;
  return a->dynamic || b->dynamic;
}

WorldImpl::WorldImpl(PhysicsWorld& o) : owner(o), scene(o.scene()) {
  gCalculateCombinedFrictionCallback = &averageFriction;
  gCalculateCombinedRestitutionCallback = &averageRestitution;
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                    solver.get(), config.get());
  world->setGravity(toBt(gravity));
  // Static AABBs are refreshed when their collider moves, not every step.
  world->setForceUpdateAllAabbs(false);
  filter = std::make_unique<OverlapFilter>();
  world->getPairCache()->setOverlapFilterCallback(filter.get());
  layerMasks.fill(~0u);
}

WorldImpl::~WorldImpl() {
  for (auto& a : actors) removeFromWorld(*a);
  actors.clear();
}

// ---------------------------------------------------------------------------
// Slots

uint32_t WorldImpl::addCollider(Collider& c) {
  uint32_t id;
  if (!freeColliders.empty()) {
    id = freeColliders.back();
    freeColliders.pop_back();
  } else {
    id = static_cast<uint32_t>(colliders.size());
    colliders.emplace_back();
  }
  colliders[id] = ColliderSlot{};
  colliders[id].collider = &c;
  colliders[id].handle = c.handle();
  markCollider(id);
  return id;
}

void WorldImpl::removeCollider(Collider& c) {
  const uint32_t id = WorldAccess::slot(c);
  ColliderSlot& s = colliders[id];
  if (s.actor && s.actor->kind != ActorKind::Body) destroyActor(s.actor);
  if (s.body) {
    auto& list = bodies[s.body].colliders;
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
    markBody(s.body);
  }
  const ObjectHandle handle = s.handle;
  s = ColliderSlot{};
  pendingFreeColliders.push_back(id);
  dirty = true;
  leaving(id, handle);
}

void WorldImpl::markCollider(uint32_t id) {
  ColliderSlot& s = colliders[id];
  s.refused = false;
  if (!s.dirty) {
    s.dirty = true;
    dirtyColliders.push_back(id);
  }
  dirty = true;
}

uint32_t WorldImpl::addBody(RigidBody& b) {
  uint32_t id;
  if (!freeBodies.empty()) {
    id = freeBodies.back();
    freeBodies.pop_back();
  } else {
    id = static_cast<uint32_t>(bodies.size());
    bodies.emplace_back();
  }
  bodies[id] = BodySlot{};
  bodies[id].body = &b;
  markBody(id);
  // Colliders already in the world below this object now ride on it.
  std::vector<SceneObject*> stack{&b.object()};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    for (auto& comp : o->components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()))
        if (WorldAccess::slot(*c) && WorldAccess::world(*c) == &owner)
          markCollider(WorldAccess::slot(*c));
    for (auto& ch : o->children()) stack.push_back(ch.get());
  }
  return id;
}

void WorldImpl::removeBody(RigidBody& b) {
  const uint32_t id = WorldAccess::slot(b);
  BodySlot& bs = bodies[id];
  saveBodyState(bs);
  // Its Bullet objects go now: the object may be on its way to being freed.
  if (bs.actor) destroyActor(bs.actor);
  while (!bs.followers.empty()) destroyActor(bs.followers.back());
  bs.probe.reset();
  bs.body = nullptr;
  for (uint32_t cid : bs.colliders) markCollider(cid);
  markBody(id);
  pendingFreeBodies.push_back(id);
}

void WorldImpl::markBody(uint32_t id) {
  BodySlot& bs = bodies[id];
  if (!bs.dirty) {
    bs.dirty = true;
    dirtyBodies.push_back(id);
  }
  dirty = true;
}

RigidBody* WorldImpl::resolveBody(Collider& c) const {
  for (SceneObject* o = &c.object(); o; o = o->parent())
    for (auto& comp : o->components())
      if (auto* rb = dynamic_cast<RigidBody*>(comp.get()))
        if (WorldAccess::slot(*rb) && WorldAccess::world(*rb) == &owner) return rb;
  return nullptr;
}

Collider* WorldImpl::colliderAt(const Actor& a, int childIndex) const {
  const uint32_t id = slotAt(a, childIndex);
  return id ? colliders[id].collider : nullptr;
}

uint32_t WorldImpl::slotAt(const Actor& a, int childIndex) const {
  if (a.colliders.empty()) return 0;
  if (!a.compound) return a.colliders[0];
  if (childIndex < 0 || static_cast<size_t>(childIndex) >= a.colliders.size()) return 0;
  return a.colliders[static_cast<size_t>(childIndex)];
}

// ---------------------------------------------------------------------------
// Flush

void WorldImpl::flush() {
  if (!dirty) return;
  dirty = false;
  // Which body each changed collider moves with now; static ones are built here.
  for (size_t i = 0; i < dirtyColliders.size(); ++i) {
    const uint32_t id = dirtyColliders[i];
    ColliderSlot& s = colliders[id];
    s.dirty = false;
    if (!s.collider) continue;
    RigidBody* rb = resolveBody(*s.collider);
    const uint32_t nb = rb ? WorldAccess::slot(*rb) : 0;
    s.parent = s.collider->object().parent();
    if (nb != s.body) {
      if (s.body) {
        auto& list = bodies[s.body].colliders;
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
        markBody(s.body);
      }
      if (nb) bodies[nb].colliders.push_back(id);
      s.body = nb;
    }
    if (nb) {
      if (s.actor && s.actor->kind == ActorKind::Static) destroyActor(s.actor);
      markBody(nb);
    } else {
      rebuildStatic(id);
    }
  }
  dirtyColliders.clear();
  for (size_t i = 0; i < dirtyBodies.size(); ++i) {
    bodies[dirtyBodies[i]].dirty = false;
    rebuildBody(dirtyBodies[i]);
  }
  dirtyBodies.clear();
  // A level's worth of colliders arriving at once: rebuild the broadphase
  // trees top down (inserted one by one they are deep and slow to walk).
  if (actors.size() >= 64 && actors.size() >= 2 * actorsAtLastOptimize) {
    broadphase->optimize();
    actorsAtLastOptimize = actors.size();
  }
  for (uint32_t id : pendingFreeColliders) freeColliders.push_back(id);
  pendingFreeColliders.clear();
  for (uint32_t id : pendingFreeBodies) freeBodies.push_back(id);
  pendingFreeBodies.clear();
  dirty = false;
}

// ---------------------------------------------------------------------------
// Actors

void WorldImpl::addToWorld(Actor& a) {
  int group = groupOf(a.layer), mask = maskOf(a.layer);
  if (a.colliders.empty()) group = mask = 0;  // a body with no shape meets nothing
  world->addRigidBody(a.rb.get(), group, mask);
  if (a.kinematic) a.rb->setActivationState(DISABLE_DEACTIVATION);
}

void WorldImpl::removeFromWorld(Actor& a) {
  if (a.rb && a.rb->isInWorld()) world->removeRigidBody(a.rb.get());
}

void WorldImpl::destroyActor(Actor* a) {
  if (a->shown) {
    // Leave the transform at the true pose, not the blended one.
    a->object->transform().setPositionAndRotation(a->position, a->rotation);
    a->shown = false;
  }
  removeFromWorld(*a);
  for (uint32_t cid : a->colliders)
    if (cid < colliders.size() && colliders[cid].actor == a) colliders[cid].actor = nullptr;
  if (a->body && a->body < bodies.size()) {
    BodySlot& bs = bodies[a->body];
    if (bs.actor == a) bs.actor = nullptr;
    bs.followers.erase(std::remove(bs.followers.begin(), bs.followers.end(), a),
                       bs.followers.end());
  }
  movedLastStep.erase(std::remove(movedLastStep.begin(), movedLastStep.end(), a),
                      movedLastStep.end());
  freshStatics.erase(std::remove(freshStatics.begin(), freshStatics.end(), a), freshStatics.end());
  auto it = std::find_if(actors.begin(), actors.end(), [&](auto& p) { return p.get() == a; });
  if (it != actors.end()) {
    std::swap(*it, actors.back());
    actors.pop_back();
  }
}

btTransform WorldImpl::colliderPose(const ColliderSlot& s) const {
  const Transform& t = s.collider->object().transform();
  return toBt(t.transformPoint(s.collider->center()), t.rotation());
}

void WorldImpl::rebuildStatic(uint32_t id) {
  ColliderSlot& s = colliders[id];
  if (s.actor) destroyActor(s.actor);
  std::shared_ptr<btCollisionShape> shape = buildShape(s);
  if (!shape) return;
  Collider& c = *s.collider;
  SceneObject& o = c.object();
  auto a = std::make_unique<Actor>();
  a->kind = ActorKind::Static;
  a->trigger = c.isTrigger();
  a->kinematic = s.moved;
  a->object = &o;
  a->layer = o.layer();
  a->colliders = {id};
  a->shape = shape;
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape.get());
  info.m_startWorldTransform = colliderPose(s);
  info.m_friction = c.friction();
  info.m_restitution = c.bounciness();
  a->rb = std::make_unique<btRigidBody>(info);
  a->rb->setUserPointer(a.get());
  int flags =
      a->kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (a->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  a->rb->setCollisionFlags(flags);
  const Transform& t = o.transform();
  a->position = a->previousPosition = t.position();
  a->rotation = a->previousRotation = t.rotation();
  a->scale = t.lossyScale();
  a->version = t.version();
  s.actor = a.get();
  s.child = -1;
  s.local.setIdentity();
  addToWorld(*a);
  if (!a->kinematic) {
    // Two colliders that never move are never tested against each other, so
    // a new one (a footprint made inside a "floor" volume) is tested once now;
    // what it overlaps then stays known until one of them moves.
    a->rb->forceActivationState(ACTIVE_TAG);
    a->fresh = true;
    freshStatics.push_back(a.get());
  }
  actors.push_back(std::move(a));
}

void WorldImpl::saveBodyState(BodySlot& bs) {
  if (!bs.body || !bs.actor || !bs.actor->dynamic) return;
  WorldAccess::velocity(*bs.body) = toVec(bs.actor->rb->getLinearVelocity());
  WorldAccess::angularVelocity(*bs.body) = toVec(bs.actor->rb->getAngularVelocity()) * kRadToDeg;
}

void WorldImpl::rebuildBody(uint32_t id) {
  BodySlot& bs = bodies[id];
  saveBodyState(bs);
  if (bs.actor) destroyActor(bs.actor);
  while (!bs.followers.empty()) destroyActor(bs.followers.back());
  bs.probe.reset();
  bs.sweepCollider = 0;
  if (!bs.body) return;

  RigidBody& body = *bs.body;
  SceneObject& o = body.object();
  const Transform& t = o.transform();
  const btTransform pose = toBt(t.position(), t.rotation());
  const btTransform inverse = pose.inverse();
  const bool kinematic = body.isKinematic();
  const bool character = body.character() && !kinematic;

  std::vector<uint32_t> solids, triggers;
  for (uint32_t cid : bs.colliders) {
    ColliderSlot& s = colliders[cid];
    if (!s.collider) continue;
    std::shared_ptr<btCollisionShape> shape = buildShape(s);
    if (!shape) continue;
    if (s.collider->shape() == ColliderShape::Mesh && !kinematic && !character) {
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
  const bool mainIsTrigger = solids.empty() && !triggers.empty();
  const std::vector<uint32_t>& parts = solids.empty() ? triggers : solids;

  auto a = std::make_unique<Actor>();
  a->kind = ActorKind::Body;
  a->body = id;
  a->object = &o;
  a->layer = o.layer();
  a->trigger = mainIsTrigger;
  a->character = character;
  a->kinematic = kinematic || character;
  a->dynamic = !a->kinematic;
  btCollisionShape* shape = &emptyShape();
  if (parts.size() == 1 && isIdentity(colliders[parts[0]].local)) {
    a->shape = colliders[parts[0]].shape;
    shape = a->shape.get();
    a->colliders = parts;
    colliders[parts[0]].child = -1;
  } else if (!parts.empty()) {
    a->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
    for (uint32_t cid : parts) {
      colliders[cid].child = a->compound->getNumChildShapes();
      a->compound->addChildShape(colliders[cid].local, colliders[cid].shape.get());
      a->parts.push_back(colliders[cid].shape);
      a->colliders.push_back(cid);
    }
    shape = a->compound.get();
  }
  for (uint32_t cid : a->colliders) colliders[cid].actor = a.get();

  const float mass = a->dynamic ? body.mass() : 0.0f;
  btVector3 inertia(0, 0, 0);
  if (a->dynamic) {
    if (a->colliders.empty()) {
      inertia = btVector3(1, 1, 1) * (0.4f * mass);  // a point mass still turns sensibly
    } else {
      shape->calculateLocalInertia(mass, inertia);
    }
  }
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = pose;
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
  if (!body.useGravity() || a->kinematic) rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  const glm::bvec3 fp = body.freezePosition(), fr = body.freezeRotation();
  rb.setLinearFactor(btVector3(fp.x ? 0 : 1, fp.y ? 0 : 1, fp.z ? 0 : 1));
  rb.setAngularFactor(btVector3(fr.x ? 0 : 1, fr.y ? 0 : 1, fr.z ? 0 : 1));
  if (a->dynamic && body.collisionDetection() == CollisionDetection::Continuous &&
      !a->colliders.empty()) {
    btVector3 lo, hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 e = hi - lo;
    const float smallest = std::min({e.x(), e.y(), e.z()});
    rb.setCcdMotionThreshold(smallest * 0.5f);
    rb.setCcdSweptSphereRadius(smallest * 0.4f);
  }
  if (a->dynamic) {
    rb.setLinearVelocity(toBt(WorldAccess::velocity(body)) * rb.getLinearFactor());
    rb.setAngularVelocity(toBt(WorldAccess::angularVelocity(body) * kDegToRad) *
                          rb.getAngularFactor());
  }
  a->position = a->previousPosition = t.position();
  a->rotation = a->previousRotation = t.rotation();
  a->scale = t.lossyScale();
  a->version = t.version();
  addToWorld(*a);
  if (!a->kinematic) {
    if (!body.useGravity()) rb.setGravity(btVector3(0, 0, 0));
    if (!body.canSleep()) rb.setActivationState(DISABLE_DEACTIVATION);
  }
  bs.actor = a.get();
  actors.push_back(std::move(a));

  // Triggers riding on a body that has solid parts get their own objects.
  if (!solids.empty()) {
    for (uint32_t cid : triggers) {
      ColliderSlot& s = colliders[cid];
      auto f = std::make_unique<Actor>();
      f->kind = ActorKind::Follower;
      f->body = id;
      f->object = &o;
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

  if (character) {
    // The solver sweeps one convex part: the first capsule, else the first convex part.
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
      bs.probe->setCollisionShape(colliders[bs.sweepCollider].shape.get());
    } else if (!solids.empty() || !triggers.empty()) {
      warnf(
          "{}: a character body needs a CapsuleCollider (or another convex collider); it "
          "stands still",
          o.path());
    }
  }
}

// ---------------------------------------------------------------------------
// Shapes

std::shared_ptr<btCollisionShape> WorldImpl::buildShape(ColliderSlot& s) {
  Collider& c = *s.collider;
  SceneObject& o = c.object();
  const Vec3 lossy = o.transform().lossyScale();
  const Vec3 scale = glm::abs(lossy);
  s.scale = lossy;
  s.shape.reset();
  auto refuse = [&](const std::string& why) -> std::shared_ptr<btCollisionShape> {
    if (!s.refused) warnf("{}: {} {}; left out of the physics", o.path(), c.typeName(), why);
    s.refused = true;
    return nullptr;
  };
  if (!isFinite(scale) || scale.x < 1e-6f || scale.y < 1e-6f || scale.z < 1e-6f)
    return refuse(fmt::format("sits on an object scaled ({}, {}, {}); expected a non-zero scale",
                              lossy.x, lossy.y, lossy.z));
  if (!isFinite(c.center())) return refuse("has a non-finite center");

  auto cached = [&](std::tuple<int, float, float, float, float> key, auto make) {
    auto& weak = shapeCache[key];
    std::shared_ptr<btCollisionShape> shape = weak.lock();
    if (!shape) {
      shape = make();
      weak = shape;
    }
    return shape;
  };

  switch (c.shape()) {
    case ColliderShape::Box: {
      const Vec3 size = static_cast<BoxCollider&>(c).size() * scale;
      if (!isFinite(size) || size.x <= 0 || size.y <= 0 || size.z <= 0)
        return refuse(fmt::format(
            "size ({}, {}, {}) must be positive and finite", static_cast<BoxCollider&>(c).size().x,
            static_cast<BoxCollider&>(c).size().y, static_cast<BoxCollider&>(c).size().z));
      const Vec3 half = size * 0.5f;
      // The margin sits inside the box; a thin box gets a thinner one.
      const float m = std::min(margin, 0.5f * std::min({half.x, half.y, half.z}));
      s.shape = cached({0, half.x, half.y, half.z, m}, [&] {
        auto box = std::make_shared<btBoxShape>(toBt(half));
        box->setMargin(m);
        return std::static_pointer_cast<btCollisionShape>(box);
      });
      break;
    }
    case ColliderShape::Sphere: {
      const float r =
          static_cast<SphereCollider&>(c).radius() * std::max({scale.x, scale.y, scale.z});
      if (!std::isfinite(r) || r <= 0)
        return refuse(fmt::format("radius {} must be positive and finite",
                                  static_cast<SphereCollider&>(c).radius()));
      s.shape = cached({1, r, 0, 0, 0}, [&] {
        return std::static_pointer_cast<btCollisionShape>(std::make_shared<btSphereShape>(r));
      });
      break;
    }
    case ColliderShape::Capsule: {
      auto& cap = static_cast<CapsuleCollider&>(c);
      const int axis = static_cast<int>(cap.direction());
      const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      const float r = cap.radius() * across;
      const float h = cap.height() * scale[axis];
      if (!std::isfinite(r) || r <= 0 || !std::isfinite(h) || h < 0)
        return refuse(fmt::format("radius {} and height {} must be positive and finite",
                                  cap.radius(), cap.height()));
      const float cylinder = std::max(0.0f, h - 2 * r);
      s.shape = cached({2 + axis, r, cylinder, 0, 0}, [&] {
        std::shared_ptr<btCollisionShape> shape;
        if (axis == 0)
          shape = std::make_shared<btCapsuleShapeX>(r, cylinder);
        else if (axis == 1)
          shape = std::make_shared<btCapsuleShape>(r, cylinder);
        else
          shape = std::make_shared<btCapsuleShapeZ>(r, cylinder);
        return shape;
      });
      break;
    }
    case ColliderShape::Mesh: {
      auto& mc = static_cast<MeshCollider&>(c);
      AssetRef<Mesh> mesh = mc.sharedMesh();
      if (!mesh) return refuse("has no mesh (no MeshFilter mesh and no `mesh` set)");
      s.meshVersion = mesh->version;
      auto key = std::make_tuple(static_cast<const Mesh*>(mesh.get()), mesh->version, scale.x,
                                 scale.y, scale.z);
      // A cached shape shares ownership of its arrays (aliasing shared_ptr).
      std::shared_ptr<btCollisionShape> shape = meshCache[key].lock();
      int dropped = 0, total = static_cast<int>(mesh->triangleCount());
      if (!shape) {
        auto d = std::make_shared<MeshShapeData>();
        const auto& verts = mesh->vertices;
        const auto& idx = mesh->indices;
        d->vertices.reserve(verts.size() * 3);
        for (const Vertex& v : verts) {
          const Vec3 p = v.position * scale;
          d->vertices.insert(d->vertices.end(), {p.x, p.y, p.z});
        }
        d->indices.reserve(idx.size());
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
          const uint32_t i0 = idx[i], i1 = idx[i + 1], i2 = idx[i + 2];
          if (i0 >= verts.size() || i1 >= verts.size() || i2 >= verts.size()) {
            ++dropped;
            continue;
          }
          const Vec3 p0 = verts[i0].position * scale, p1 = verts[i1].position * scale,
                     p2 = verts[i2].position * scale;
          const Vec3 n = glm::cross(p1 - p0, p2 - p0);
          if (!isFinite(p0) || !isFinite(p1) || !isFinite(p2) || glm::dot(n, n) < 1e-16f) {
            ++dropped;
            continue;
          }
          d->indices.insert(d->indices.end(),
                            {static_cast<int>(i0), static_cast<int>(i1), static_cast<int>(i2)});
        }
        dropped += static_cast<int>(idx.size() % 3 != 0);
        d->dropped = dropped;
        d->total = total;
        if (d->indices.empty()) {
          WorldAccess::dropped(mc) = dropped;
          return refuse(
              fmt::format("mesh '{}' has no usable triangles ({} of {} degenerate, "
                          "non-finite or out of range)",
                          mesh->path(), dropped, total));
        }
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(d->indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(d->indices.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = static_cast<int>(verts.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(d->vertices.data());
        part.m_vertexStride = 3 * sizeof(float);
        d->array.addIndexedMesh(part, PHY_INTEGER);
        d->shape = std::make_unique<btBvhTriangleMeshShape>(&d->array, true, true);
        d->shape->setUserPointer(d.get());
        d->tree.build(d->vertices, d->indices);
        shape = std::shared_ptr<btCollisionShape>(d, d->shape.get());
        meshCache[key] = shape;
      } else {
        dropped = meshData(*shape).dropped;
      }
      WorldAccess::dropped(mc) = dropped;
      if (dropped > 0)
        warnf(
            "{}: MeshCollider dropped {} of {} triangles of mesh '{}' (degenerate, non-finite "
            "or out of range)",
            o.path(), dropped, total, mesh->path());
      s.shape = shape;
      break;
    }
  }
  return s.shape;
}

// Re-adding is what makes the broadphase look for pairs again; changing the
// masks of a resting proxy in place would leave old pairs and find no new ones.
void WorldImpl::readd(Actor& a) {
  const int activation = a.rb->getActivationState();
  removeFromWorld(a);
  addToWorld(a);
  if (a.dynamic)
    a.rb->forceActivationState(activation == ISLAND_SLEEPING ? ACTIVE_TAG : activation);
}

void WorldImpl::refreshFilters() {
  for (auto& a : actors) readd(*a);
}

}  // namespace engine::physics
