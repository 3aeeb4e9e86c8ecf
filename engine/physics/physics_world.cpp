/*
 * Mirrors a scene's colliders and rigid bodies into a Bullet world, steps that world and copies
 * the results back to the transforms. Joining, leaving and changing go through numbered slots, and
 * flush() brings the marked ones up to date, which is why it runs before the world is read or
 * stepped. Within a step the order is fixed: take in game moves, serve move requests, simulate,
 * write poses back, compare contacts, and call the game last, since callbacks may change the
 * world. Each actor remembers the transform version it last wrote or took in, so a different
 * version means somebody else moved the object. Between preRender and endFrame the transforms of
 * interpolated bodies hold in-between poses, which endFrame must take back before the next step
 * reads them.
 */
#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <chrono>

#include "engine/core/debug_draw.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/world_impl.hpp"

namespace engine::physics {

PhysicsWorld::PhysicsWorld(Scene& scene)
    : SceneSystem(scene), mImpl(std::make_unique<WorldImpl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
  // The scene's objects are gone by now; what is left was moved to another
  // scene (kept across loads) and joins that scene's world.
  WorldImpl& w = *mImpl;
  // Slots and world pointers are cleared while the slot tables still exist, and the owners are
  // listed here because the tables are gone after the reset below. A cleared slot is also what
  // add() of the next world asserts.
  std::vector<Collider*> movedColliders;
  std::vector<RigidBody*> movedBodies;
  for (ColliderSlot& s : w.colliders)
    if (s.collider) {
      WorldAccess::slot(*s.collider) = 0;
      WorldAccess::world(*s.collider) = nullptr;
      movedColliders.push_back(s.collider);
    }
  for (BodySlot& b : w.bodies)
    if (b.body) {
      WorldAccess::slot(*b.body) = 0;
      WorldAccess::world(*b.body) = nullptr;
      movedBodies.push_back(b.body);
    }
  mImpl.reset();
  // Bodies join before colliders, the same order syncFromTransforms uses for objects that change
  // scene. Objects still in this scene, or in one that is not live, are left without a world.
  for (RigidBody* b : movedBodies)
    if (&b->scene() != &scene() && b->scene().live()) b->scene().system<PhysicsWorld>().add(*b);
  for (Collider* c : movedColliders)
    if (&c->scene() != &scene() && c->scene().live()) c->scene().system<PhysicsWorld>().add(*c);
}

void PhysicsWorld::fixedStep(float dt) { mImpl->step(dt); }

void PhysicsWorld::syncTransforms() {
  // The first flush brings waiting colliders and bodies in, so that the sync meets them as actors.
  // The second rebuilds what the sync marked, such as colliders with a new scale or parent. The 0
  // is a time step the sync does not use.
  mImpl->flush();
  mImpl->syncFromTransforms(0);
  mImpl->flush();
}

void PhysicsWorld::preRender() {
  // Writes the blended poses into the scene's own transforms, so endFrame() has to follow before
  // the next step.
  mImpl->showInterpolated(scene().ctx().clock.fixedStepAlpha());
  DebugDraw& debug = scene().ctx().services.require<DebugDraw>();
  if (debug.enabled(DebugCategory::Colliders)) {
    mImpl->flush();
    mImpl->drawDebug(debug);
  }
}

void PhysicsWorld::endFrame() {
  // Restored before the flush, so that the flush runs with the stepped poses in the transforms and
  // not the blended ones.
  mImpl->restoreTruth();
  // Colliders that joined this frame are built now, not in the next frame's
  // first step: after a scene swap that is behind the old scene's last picture.
  mImpl->flush();
}

// Settings -----------------------------------------------------------------

Vec3 PhysicsWorld::gravity() const { return mImpl->gravity; }

void PhysicsWorld::setGravity(const Vec3& g) {
  if (!isFinite(g)) {
    warnf("{}: gravity ({}, {}, {}) is not finite; kept", scene().name(), g.x, g.y, g.z);
    return;
  }
  mImpl->gravity = g;
  mImpl->world->setGravity(toBt(g));
  // Bodies take the world's gravity when added; give it to those already in.
  for (auto& a : mImpl->actors)
    if (a->dynamic && !(a->rb->getFlags() & BT_DISABLE_WORLD_GRAVITY)) {
      a->rb->setGravity(toBt(g));
      a->rb->activate(true);
    }
}

bool PhysicsWorld::layersCollide(int a, int b) const {
  // A layer outside 0..31 meets nothing; the test also keeps the index and the shift below in
  // range.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (mImpl->layerMasks[static_cast<size_t>(a)] >> b) & 1u;
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
  assert(a >= 0 && a < 32 && b >= 0 && b < 32 && "layers are 0..31");
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  // The matrix is kept symmetric, one mask per layer: for layers 3 and 5, bit 5 of row 3 and bit 3
  // of row 5 change together. With a == b both lines touch the same bit, which makes a layer meet
  // or ignore itself.
  auto& m = mImpl->layerMasks;
  const uint32_t beforeA = m[static_cast<size_t>(a)], beforeB = m[static_cast<size_t>(b)];
  if (collide) {
    m[static_cast<size_t>(a)] |= 1u << b;
    m[static_cast<size_t>(b)] |= 1u << a;
  } else {
    m[static_cast<size_t>(a)] &= ~(1u << b);
    m[static_cast<size_t>(b)] &= ~(1u << a);
  }
  // Filters are refreshed just when a bit really changed, so setting the same pair again costs
  // nothing more.
  if (m[static_cast<size_t>(a)] != beforeA || m[static_cast<size_t>(b)] != beforeB)
    mImpl->refreshFilters();
}

void PhysicsWorld::resetLayerMatrix() {
  mImpl->layerMasks.fill(~0u);
  mImpl->refreshFilters();
}

bool PhysicsWorld::queriesHitTriggers() const { return mImpl->queriesHitTriggers; }
void PhysicsWorld::setQueriesHitTriggers(bool hit) { mImpl->queriesHitTriggers = hit; }
float PhysicsWorld::collisionMargin() const { return mImpl->margin; }

void PhysicsWorld::setCollisionMargin(float metres) {
  // The isfinite test is needed for NaN, which would pass both range comparisons.
  if (!std::isfinite(metres) || metres < 0 || metres > 0.5f) {
    warnf("{}: collision margin {} is outside 0..0.5 m; kept {}", scene().name(), metres,
          mImpl->margin);
    return;
  }
  mImpl->margin = metres;
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
  Stats s;
  const WorldImpl& w = *mImpl;
  for (const auto& a : w.actors) {
    // Follower actors fall into neither count, so the two numbers need not add up to the number of
    // actors.
    if (a->kind == ActorKind::Static) ++s.staticColliders;
    if (a->kind == ActorKind::Body) ++s.bodies;
  }
  s.awakeBodies = w.awakeBodies;
  s.triggerOverlaps = static_cast<int>(w.triggerPairs.size());
  s.contacts = static_cast<int>(w.collisionPairs.size());
  s.steps = w.steps;
  s.stepSeconds = w.stepSeconds;
  s.simulationSeconds = w.simulationSeconds;
  return s;
}

// Membership ---------------------------------------------------------------

void PhysicsWorld::add(Collider& c) {
  // Slot 0 means "in no world", so real slots start at 1.
  assert(!WorldAccess::slot(c) && "collider is already in a world");
  WorldAccess::world(c) = this;
  WorldAccess::slot(c) = mImpl->addCollider(c);
}

void PhysicsWorld::remove(Collider& c) {
  // Removing twice, or from a world the collider is not in, does nothing. The slot number stays
  // set until removeCollider has returned.
  if (WorldAccess::world(c) != this || !WorldAccess::slot(c)) return;
  mImpl->removeCollider(c);
  WorldAccess::slot(c) = 0;
  WorldAccess::world(c) = nullptr;
}

void PhysicsWorld::changed(Collider& c) {
  if (WorldAccess::world(c) == this && WorldAccess::slot(c))
    mImpl->markCollider(WorldAccess::slot(c));
}

void PhysicsWorld::add(RigidBody& b) {
  assert(!WorldAccess::slot(b) && "body is already in a world");
  WorldAccess::world(b) = this;
  WorldAccess::slot(b) = mImpl->addBody(b);
}

void PhysicsWorld::remove(RigidBody& b) {
  if (WorldAccess::world(b) != this || !WorldAccess::slot(b)) return;
  mImpl->removeBody(b);
  WorldAccess::slot(b) = 0;
  WorldAccess::world(b) = nullptr;
}

void PhysicsWorld::changed(RigidBody& b) {
  if (WorldAccess::world(b) == this && WorldAccess::slot(b)) {
    mImpl->saveBodyState(mImpl->bodies[WorldAccess::slot(b)]);
    mImpl->markBody(WorldAccess::slot(b));
  }
}

// ---------------------------------------------------------------------------
// The step

void WorldImpl::step(float dt) {
  // Written this way round so that NaN is refused along with zero and negative steps;
  // applyRequests divides by dt.
  if (!(dt > 0)) return;
  using Clock = std::chrono::steady_clock;
  const auto begin = Clock::now();
  flush();
  syncFromTransforms(dt);
  flush();  // colliders whose scale changed were rebuilt at their new size
  records.clear();
  applyRequests(dt);
  const auto simulation = Clock::now();
  // With 0 substeps allowed, Bullet takes a single step of exactly dt. Otherwise it would gather
  // time and cut it into steps of its own, out of line with the engine's fixed step.
  world->stepSimulation(dt, 0, dt);
  simulationSeconds = std::chrono::duration<double>(Clock::now() - simulation).count();
  writeBack();
  gatherContacts();
  // Bullet does not test a pair when both of its objects are inactive. New static colliders are
  // therefore put to sleep only now, after the contacts of their first step are gathered; those
  // already moved by game code stay awake.
  for (Actor* a : freshStatics) {
    a->fresh = false;
    if (!a->kinematic) a->rb->forceActivationState(ISLAND_SLEEPING);
  }
  freshStatics.clear();
  diffContacts();
  ++steps;
  stepSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
  dispatch();  // the callbacks are the game's time, not the step's
}

// Colliders on children of a body that moved relative to it (an animated part).
void WorldImpl::syncCompoundParts(Actor& a) {
  SceneObject& o = *a.object;
  const Transform& t = o.transform();
  // The index k is also the child index in Bullet's compound shape, so a.colliders and the
  // compound's children must keep the same order.
  for (size_t k = 0; k < a.colliders.size(); ++k) {
    ColliderSlot& s = colliders[a.colliders[k]];
    // A collider on the body's own object cannot move relative to the body.
    if (!s.collider || &s.collider->object() == &o) continue;
    if (s.collider->object().parent() != s.parent) markCollider(a.colliders[k]);
    const uint32_t cv = s.collider->object().transform().version();
    if (cv == s.childVersion) continue;
    s.childVersion = cv;
    // The part's pose as seen from the body: a body at (10, 0, 0) and a part at (10, 1, 0), both
    // unrotated, give a local offset of (0, 1, 0).
    const btTransform local = toBt(t.position(), t.rotation()).inverse() * colliderPose(s);
    // A part can get a new version without shifting against its body, and the compound is then
    // left alone. Because s.local changes only together with the shape, small shifts are measured
    // from the last applied pose and add up until they count.
    if (!(local.getOrigin() - s.local.getOrigin()).fuzzyZero() ||
        local.getRotation().angleShortestPath(s.local.getRotation()) > 1e-5f) {
      s.local = local;
      a.compound->updateChildTransform(static_cast<int>(k), local);
    }
  }
}

void WorldImpl::syncFromTransforms(float /*dt*/) {
  // Gathered first and moved after the loop, since taking actors out would change the list being
  // walked.
  std::vector<Actor*> leavers;
  for (size_t i = 0; i < actors.size(); ++i) {
    Actor& a = *actors[i];
    // A follower gets its pose from its body and its offset, so only its layer is checked here.
    if (a.kind == ActorKind::Follower) {
      SceneObject* lo = a.layerObject ? a.layerObject : a.object;
      if (lo->layer() != a.layer) {
        a.layer = lo->layer();
        readd(a);
      }
      continue;
    }
    SceneObject& o = *a.object;
    if (&o.scene() != &scene) {
      leavers.push_back(&a);
      continue;
    }
    if (o.layer() != a.layer) {
      a.layer = o.layer();
      // Bullet takes an object's filter group and mask when it is added, so a new layer means
      // adding it again.
      readd(a);
    }
    Transform& t = o.transform();
    if (a.compound) syncCompoundParts(a);
    const uint32_t v = t.version();
    if (v == a.version) continue;
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    if (!isFinite(p) || !isFinite(q)) {
      if (!a.warnedNonFinite)
        warnf("{}: position or rotation is not finite; kept at its last good place", o.path());
      a.warnedNonFinite = true;
      // Restoring writes the transform too; the version is read afterwards so that this write does
      // not look like another game move.
      t.setPositionAndRotation(a.position, a.rotation);
      a.version = t.version();
      continue;
    }
    const Vec3 scale = t.lossyScale();
    if (scale != a.scale) {
      // New size: rebuilt by the flush that follows, at the new pose.
      for (uint32_t cid : a.colliders) markCollider(cid);
      if (a.kind == ActorKind::Body) markBody(a.body);
      a.scale = scale;
      a.version = v;
      continue;
    }
    // Must be compared before a.position is overwritten on the next line.
    const bool turnedOnly = p == a.position;
    a.position = p;
    a.rotation = q;
    a.version = v;
    if (a.kind == ActorKind::Static) {
      ColliderSlot& s = colliders[a.colliders[0]];
      if (s.collider && s.collider->object().parent() != s.parent) {
        markCollider(a.colliders[0]);  // re-parented: it may ride on a body now
        continue;
      }
      if (!a.kinematic) {
        // Moved by game code: from now on Bullet treats it as kinematic, so it
        // pushes bodies out of its way and meets triggers.
        a.kinematic = true;
        s.moved = true;
        // The flags are replaced as a whole, so a trigger needs its no-response bit set again or
        // it would start pushing bodies. The actor is taken out around the change because Bullet
        // sorts objects by these flags when they are added.
        int flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        if (a.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        removeFromWorld(a);
        a.rb->setCollisionFlags(flags);
        addToWorld(a);
      }
      const btTransform pose = colliderPose(s);
      // Setting both transforms to the same pose leaves Bullet no difference from which to derive
      // a travel velocity.
      a.rb->setWorldTransform(pose);
      a.rb->setInterpolationWorldTransform(pose);
      world->updateSingleAabb(a.rb.get());
      a.previousPosition = p;
      a.previousRotation = q;
      continue;
    }
    // A body placed by its transform: a teleport (no travel velocity).
    const btTransform pose = toBt(p, q);
    a.rb->setWorldTransform(pose);
    a.rb->setInterpolationWorldTransform(pose);
    world->updateSingleAabb(a.rb.get());
    a.previousRotation = q;
    // A character that merely turned keeps its previous position, so its walk is still blended
    // smoothly, and it stays grounded. Any other placing sets previous and current alike, so the
    // picture jumps instead of sliding across the gap.
    if (!(a.character && turnedOnly)) {
      a.previousPosition = p;
      if (a.character) {
        BodySlot& bs = bodies[a.body];
        if (bs.body) WorldAccess::grounded(*bs.body) = false;
      }
    }
    if (a.dynamic) a.rb->activate(true);
    // Followers keep their offset in the body's frame: an unrotated body at (5, 0, 0) puts a
    // follower with offset (0, 2, 0) at (5, 2, 0).
    for (Actor* f : bodies[a.body].followers) {
      f->rb->setWorldTransform(pose * f->offset);
      f->rb->setInterpolationWorldTransform(pose * f->offset);
      world->updateSingleAabb(f->rb.get());
    }
  }
  // Objects moved to another scene take their colliders and bodies there.
  for (Actor* a : leavers) {
    // Colliders and body are copied out before the first remove, which works on the same actor and
    // slots. Everything leaves this world before anything joins the next, because add() expects an
    // empty slot.
    std::vector<Collider*> cs;
    for (uint32_t cid : a->colliders)
      if (colliders[cid].collider) cs.push_back(colliders[cid].collider);
    RigidBody* b = a->kind == ActorKind::Body ? bodies[a->body].body : nullptr;
    for (Collider* c : cs) owner.remove(*c);
    if (b) owner.remove(*b);
    if (b) b->scene().system<PhysicsWorld>().add(*b);
    for (Collider* c : cs) c->scene().system<PhysicsWorld>().add(*c);
  }
  if (!leavers.empty()) flush();
}

void WorldImpl::applyRequests(float dt) {
  for (size_t id = 1; id < bodies.size(); ++id) {
    BodySlot& bs = bodies[id];
    if (!bs.body || !bs.actor) continue;
    Actor& a = *bs.actor;
    a.travelled = false;
    if (a.character) {
      moveCharacter(bs, dt);
      continue;
    }
    if (a.dynamic) {
      // Saved now because the solver changes the velocity during the step.
      a.preStepVelocity = toVec(a.rb->getLinearVelocity());
    } else {
      a.preStepVelocity = Vec3(0);
    }
    if (!bs.moveRequested && !bs.turnRequested) continue;
    // A request may give just a position or just a rotation; the other half comes from the present
    // pose. Clearing both flags below makes each request count for one step.
    const Vec3 p = bs.moveRequested ? bs.targetPosition : a.position;
    const Quat q = bs.turnRequested ? bs.targetRotation : a.rotation;
    bs.moveRequested = bs.turnRequested = false;
    const btTransform pose = toBt(p, q);
    a.rb->setWorldTransform(pose);
    if (a.kinematic) {
      // The interpolation transform still holds the start: Bullet derives the
      // travel velocity from the two, so what is in the way is pushed along.
      a.preStepVelocity = (p - a.position) / dt;
      a.travelled = true;
    } else {
      a.rb->setInterpolationWorldTransform(pose);
      a.rb->activate(true);
      // For a body that is not kinematic the request is a teleport: previous equals current, so
      // nothing is blended between the old place and the new.
      a.previousPosition = a.position = p;
      a.previousRotation = a.rotation = q;
      Transform& t = a.object->transform();
      t.setPositionAndRotation(p, q);
      // Read back because the transform may return a slightly rounded value, and
      // syncFromTransforms compares positions exactly.
      a.position = t.position();
      a.version = t.version();
    }
    world->updateSingleAabb(a.rb.get());
    for (Actor* f : bs.followers) {
      // The interpolation transform is left behind here on purpose of travel: for a kinematic
      // body, writeBack brings it up after the step.
      f->rb->setWorldTransform(pose * f->offset);
      world->updateSingleAabb(f->rb.get());
    }
  }
}

void WorldImpl::writeBack() {
  movedLastStep.clear();
  awakeBodies = 0;
  for (size_t id = 1; id < bodies.size(); ++id) {
    BodySlot& bs = bodies[id];
    if (!bs.body || !bs.actor) continue;
    Actor& a = *bs.actor;
    btRigidBody& rb = *a.rb;
    Transform& t = a.object->transform();
    if (a.dynamic) {
      // A sleeping body keeps the pose of its last awake step. It also stays out of movedLastStep,
      // so it is not blended.
      if (!rb.isActive()) continue;
      ++awakeBodies;
      const btTransform& w = rb.getWorldTransform();
      if (!finite(w) || !finite(rb.getLinearVelocity()) || !finite(rb.getAngularVelocity())) {
        if (!a.warnedNonFinite)
          warnf(
              "{}: the simulation gave a non-finite pose or velocity; put back at its last "
              "good place at rest",
              a.object->path());
        a.warnedNonFinite = true;
        // a.position and a.rotation still hold the pose from before this step, as they are updated
        // further down, past this check.
        const btTransform good = toBt(a.position, a.rotation);
        rb.setWorldTransform(good);
        rb.setInterpolationWorldTransform(good);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.clearForces();
        continue;
      }
      a.previousPosition = a.position;
      a.previousRotation = a.rotation;
      t.setPositionAndRotation(toVec(w.getOrigin()), glm::normalize(toQuat(w.getRotation())));
    } else if (a.travelled) {
      a.previousPosition = a.position;
      a.previousRotation = a.rotation;
      const btTransform& w = rb.getWorldTransform();
      if (a.character) {
        t.setPosition(toVec(w.getOrigin()));
      } else {
        t.setPositionAndRotation(toVec(w.getOrigin()), glm::normalize(toQuat(w.getRotation())));
      }
    } else {
      continue;
    }
    // Pose and version are taken from the transform after the write, so the next
    // syncFromTransforms finds nothing new and does not mistake the step's result for a teleport.
    a.position = t.position();
    a.rotation = t.rotation();
    a.version = t.version();
    movedLastStep.push_back(&a);
    const btTransform pose = toBt(a.position, a.rotation);
    for (Actor* f : bs.followers) {
      f->rb->setWorldTransform(pose * f->offset);
      f->rb->setInterpolationWorldTransform(pose * f->offset);
      world->updateSingleAabb(f->rb.get());
    }
  }
}

void WorldImpl::showInterpolated(float alpha) {
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  for (Actor* a : movedLastStep) {
    const BodySlot& bs = bodies[a->body];
    if (!bs.body || !bs.body->interpolate()) continue;
    Transform& t = a->object->transform();
    if (t.version() != a->version) continue;  // moved by game code since the step: show that
    // With alpha 0.25, a body that went from x = 2 to x = 4 is shown at 2.5. The picture thus
    // trails the simulation by up to one step.
    const Vec3 p = glm::mix(a->previousPosition, a->position, alpha);
    if (a->character) {
      t.setPosition(p);  // its turning is the game's, already current
    } else {
      t.setPositionAndRotation(p, glm::slerp(a->previousRotation, a->rotation, alpha));
    }
    a->shown = true;
    // a.version keeps the step's value while the blended pose is shown; shownVersion lets
    // restoreTruth recognise its own write. A transform sync in between would read the blended
    // pose as a game move.
    a->shownVersion = t.version();
  }
}

void WorldImpl::restoreTruth() {
  for (Actor* a : movedLastStep) {
    if (!a->shown) continue;
    a->shown = false;
    Transform& t = a->object->transform();
    // Leaving a.version old makes the next syncFromTransforms take the new placing in.
    if (t.version() != a->shownVersion) continue;  // someone placed it since: that wins
    if (a->character) {
      t.setPosition(a->position);
    } else {
      t.setPositionAndRotation(a->position, a->rotation);
    }
    a->version = t.version();
  }
}

}  // namespace engine::physics
