// Building the Bullet side: slots, static actors, and the flush that turns
// enables, disables and changed values into Bullet objects. Bodies are built
// in world_body.cpp, shapes in world_shapes.cpp.
#include <algorithm>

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
  // Bullet's pools default to 4096 contact manifolds and algorithms (4.4 MB);
  // a scene here keeps a few dozen touching, and past the pool Bullet
  // allocates from the heap as it goes.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 512;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  config = std::make_unique<btDefaultCollisionConfiguration>(pools);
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
