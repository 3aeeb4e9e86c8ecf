// Contacts after a step: which pairs of colliders touch or overlap, what
// changed since the last step, and the callbacks that follow.
#include <algorithm>

#include "engine/core/behaviour.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/world_impl.hpp"

namespace engine::physics {

namespace {

// Solid pairs count as touching up to this gap (m), the usual contact offset.
constexpr float kTouching = 0.01f;

void addPoint(ContactRecord& r, const ContactPoint& p, bool flipped) {
  ContactPoint q = p;
  if (flipped) q.normal = -q.normal;
  if (r.count < Collision::kMaxContacts) {
    r.points[static_cast<size_t>(r.count++)] = q;
  } else {
    // Keep the deepest points.
    auto shallowest = std::max_element(r.points.begin(), r.points.end(), [](auto& x, auto& y) {
      return x.separation < y.separation;
    });
    if (q.separation < shallowest->separation) *shallowest = q;
  }
}

}  // namespace

void WorldImpl::addRecord(uint32_t a, uint32_t b, bool trigger, const ContactPoint& p) {
  // Records of one source (a manifold, a character) are few: look back a little.
  const uint64_t key = pairKey(a, b);
  for (size_t i = records.size(); i-- > 0 && records.size() - i <= 8;) {
    ContactRecord& r = records[i];
    if (r.key != key) continue;
    addPoint(r, p, r.a != a);
    r.trigger = r.trigger || trigger;
    return;
  }
  ContactRecord& r = records.emplace_back();
  r.key = key;
  r.a = a;
  r.b = b;
  r.trigger = trigger;
  addPoint(r, p, false);
}

void WorldImpl::addRecord(uint32_t a, uint32_t b, bool trigger, const btPersistentManifold* m) {
  const uint64_t key = pairKey(a, b);
  for (size_t i = records.size(); i-- > 0 && records.size() - i <= 8;)
    if (records[i].key == key && records[i].manifold == m) return;
  ContactRecord& r = records.emplace_back();
  r.key = key;
  r.a = a;
  r.b = b;
  r.trigger = trigger;
  r.manifold = m;
}

void WorldImpl::readPoints(ContactRecord& r) const {
  if (!r.manifold) return;
  const Actor* a0 = actorOf(r.manifold->getBody0());
  const Actor* a1 = actorOf(r.manifold->getBody1());
  for (int j = 0; j < r.manifold->getNumContacts(); ++j) {
    const btManifoldPoint& p = r.manifold->getContactPoint(j);
    if (p.getDistance() > kTouching) continue;
    const uint32_t s0 = slotAt(*a0, p.m_index0), s1 = slotAt(*a1, p.m_index1);
    if (pairKey(s0, s1) != r.key) continue;
    const Vec3 mid = (toVec(p.getPositionWorldOnA()) + toVec(p.getPositionWorldOnB())) * 0.5f;
    addPoint(r, {mid, toVec(p.m_normalWorldOnB), p.getDistance()}, s0 != r.a);
  }
  r.manifold = nullptr;
}

void WorldImpl::gatherContacts() {
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
    const Actor* a0 = actorOf(m->getBody0());
    const Actor* a1 = actorOf(m->getBody1());
    if (!a0 || !a1) continue;
    const bool trigger = a0->trigger || a1->trigger;
    // Triggers need a true overlap (faces merely touching do not count); solid
    // pairs the usual contact offset.
    const float limit = trigger ? -1e-4f : kTouching;
    const bool onePair = !a0->compound && !a1->compound;
    for (int j = 0; j < count; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > limit) continue;
      const uint32_t s0 = slotAt(*a0, p.m_index0), s1 = slotAt(*a1, p.m_index1);
      if (!s0 || !s1 || !colliders[s0].collider || !colliders[s1].collider) continue;
      addRecord(s0, s1, trigger, m);
      if (onePair) break;  // the rest of the points are read if the pair is new
    }
    // Trigger overlaps need no memory (no solver uses them), and a kept point
    // of a deep overlap can outlive the overlap by a step: start afresh. Pairs
    // at rest on both sides are not tested again, so they keep theirs.
    auto testedAgain = [](const btCollisionObject* o) {
      return o->isActive() && !actorOf(o)->fresh;
    };
    if (trigger && (testedAgain(m->getBody0()) || testedAgain(m->getBody1()))) m->clearManifold();
  }
}

void WorldImpl::diffContacts() {
  auto velocityOf = [&](uint32_t slot) {
    const Actor* a = colliders[slot].actor;
    if (!a) return Vec3(0);
    if (a->kind == ActorKind::Follower) a = bodies[a->body].actor;
    return a ? a->preStepVelocity : Vec3(0);
  };
  order.clear();
  for (uint32_t i = 0; i < records.size(); ++i) order.emplace_back(records[i].key, i);
  std::sort(order.begin(), order.end());

  // One record per pair: merge the others into the first of each run.
  nowTriggers.clear();
  nowCollisions.clear();
  firsts.clear();
  for (size_t i = 0; i < order.size();) {
    ContactRecord& first = records[order[i].second];
    size_t j = i + 1;
    for (; j < order.size() && order[j].first == order[i].first; ++j) {
      const ContactRecord& more = records[order[j].second];
      for (int k = 0; k < more.count; ++k)
        addPoint(first, more.points[static_cast<size_t>(k)], more.a != first.a);
      if (!first.manifold) first.manifold = more.manifold;
      first.trigger = first.trigger || more.trigger;
    }
    first.velocityA = velocityOf(first.a);
    first.velocityB = velocityOf(first.b);
    (first.trigger ? nowTriggers : nowCollisions).push_back(first.key);
    firsts.emplace_back(first.key, order[i].second);
    i = j;
  }
  auto recordOf = [&](uint64_t key) {
    auto it = std::lower_bound(firsts.begin(), firsts.end(), std::make_pair(key, 0u));
    return it->second;
  };
  auto dying = [](const Collider* c) {
    return !c || c->destroyPending() || c->object().destroyPending();
  };
  auto both = [&](EventType type, uint64_t key, uint32_t record) {
    const auto a = static_cast<uint32_t>(key >> 32), b = static_cast<uint32_t>(key & 0xffffffffu);
    const ColliderSlot &sa = colliders[a], &sb = colliders[b];
    // Nothing is said about objects on their way out but their leaving.
    if (dying(sa.collider) || dying(sb.collider)) return;
    // Records are oriented by their source; a key's low half is not always `a`.
    const bool aIsA = record == UINT32_MAX || records[record].a == a;
    events.push_back({type, sa.handle, sb.handle, aIsA, false, record});
    events.push_back({type, sb.handle, sa.handle, !aIsA, false, record});
  };

  // Triggers: enter, stay, exit.
  size_t p = 0, q = 0;
  while (p < triggerPairs.size() || q < nowTriggers.size()) {
    if (q == nowTriggers.size() || (p < triggerPairs.size() && triggerPairs[p] < nowTriggers[q])) {
      both(EventType::TriggerExit, triggerPairs[p++], UINT32_MAX);
    } else if (p == triggerPairs.size() || nowTriggers[q] < triggerPairs[p]) {
      both(EventType::TriggerEnter, nowTriggers[q], recordOf(nowTriggers[q]));
      ++q;
    } else {
      both(EventType::TriggerStay, nowTriggers[q], recordOf(nowTriggers[q]));
      ++p;
      ++q;
    }
  }
  // Collisions: enter when a pair begins touching.
  p = q = 0;
  while (q < nowCollisions.size()) {
    while (p < collisionPairs.size() && collisionPairs[p] < nowCollisions[q]) ++p;
    if (p == collisionPairs.size() || collisionPairs[p] != nowCollisions[q]) {
      const uint32_t r = recordOf(nowCollisions[q]);
      readPoints(records[r]);
      both(EventType::CollisionEnter, nowCollisions[q], r);
    }
    ++q;
  }
  triggerPairs.assign(nowTriggers.begin(), nowTriggers.end());
  collisionPairs.assign(nowCollisions.begin(), nowCollisions.end());
}

void WorldImpl::leaving(uint32_t slot, ObjectHandle handle) {
  auto involves = [slot](uint64_t key) {
    return static_cast<uint32_t>(key >> 32) == slot ||
           static_cast<uint32_t>(key & 0xffffffffu) == slot;
  };
  for (uint64_t key : triggerPairs) {
    if (!involves(key)) continue;
    const auto a = static_cast<uint32_t>(key >> 32), b = static_cast<uint32_t>(key & 0xffffffffu);
    const uint32_t other = a == slot ? b : a;
    events.push_back({EventType::TriggerExit, colliders[other].handle, handle, true, true, 0});
  }
  triggerPairs.erase(std::remove_if(triggerPairs.begin(), triggerPairs.end(), involves),
                     triggerPairs.end());
  collisionPairs.erase(std::remove_if(collisionPairs.begin(), collisionPairs.end(), involves),
                       collisionPairs.end());
  dispatch();
}

void WorldImpl::dispatch() {
  if (dispatching) return;  // the loop below picks up what a callback queues
  dispatching = true;
  for (size_t i = 0; i < events.size(); ++i) {
    const PhysicsEvent e = events[i];
    deliver(e);
  }
  events.clear();
  dispatching = false;
}

void WorldImpl::deliver(const PhysicsEvent& e) {
  auto* receiver = dynamic_cast<Collider*>(Object::resolve(e.receiver));
  auto* other = dynamic_cast<Collider*>(Object::resolve(e.other));
  if (!receiver || !other) return;
  const uint32_t rs = WorldAccess::slot(*receiver);
  if (WorldAccess::world(*receiver) != &owner || !rs) return;
  if (receiver->destroyPending() || receiver->object().destroyPending()) return;
  // What happened in the step is told even if a callback before this one
  // disabled or destroyed the other side (its exit follows).
  const uint32_t os = WorldAccess::world(*other) == &owner ? WorldAccess::slot(*other) : 0;

  Collision collision;
  if (e.type == EventType::CollisionEnter) {
    const ContactRecord& r = records[e.record];
    collision.collider = other;
    collision.object = &other->object();
    const uint32_t ob = os ? colliders[os].body : 0;
    collision.body = ob ? bodies[ob].body : nullptr;
    collision.thisCollider = receiver;
    collision.relativeVelocity =
        e.receiverIsA ? r.velocityB - r.velocityA : r.velocityA - r.velocityB;
    collision.contactCount = r.count;
    for (int k = 0; k < r.count; ++k) {
      ContactPoint p = r.points[static_cast<size_t>(k)];
      if (!e.receiverIsA) p.normal = -p.normal;
      collision.contacts[static_cast<size_t>(k)] = p;
    }
  }

  SceneObject* targets[2] = {&receiver->object(), nullptr};
  const uint32_t rb = colliders[rs].body;
  if (rb && bodies[rb].body && &bodies[rb].body->object() != targets[0])
    targets[1] = &bodies[rb].body->object();
  for (SceneObject* o : targets) {
    if (!o || o->destroyPending() || !o->activeInHierarchy()) continue;
    // By index: a callback may add components to this object.
    for (size_t i = 0; i < o->components().size(); ++i) {
      Component* comp = o->components()[i].get();
      if (!comp->type().isBehaviour) continue;
      auto* b = static_cast<Behaviour*>(comp);
      if (!b->isActiveAndEnabled() || b->destroyPending()) continue;
      switch (e.type) {
        case EventType::TriggerEnter: b->onTriggerEnter(*other); break;
        case EventType::TriggerStay: b->onTriggerStay(*other); break;
        case EventType::TriggerExit: b->onTriggerExit(*other); break;
        case EventType::CollisionEnter: b->onCollisionEnter(collision); break;
      }
    }
  }
}

}  // namespace engine::physics
