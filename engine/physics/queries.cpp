// Ray casts, sphere casts and overlaps. Rays walk Bullet's broadphase trees
// nearest first with pruning and test each primitive exactly (cheaper than
// Bullet's general convex casts, exact normals, and the "an origin inside is
// not a hit" rule); mesh colliders use our own triangle tree; sphere casts use
// Bullet's sweeps.
#include "engine/physics/queries.hpp"

#include <algorithm>

#include "engine/core/scene.hpp"
#include "engine/physics/detail/geometry.hpp"
#include "engine/physics/detail/query_impl.hpp"

namespace engine::physics {

namespace {

constexpr float kMaxRange = 1e4f;  // 10 km: far past any level, still exact in floats

// Gives the pose Bullet holds, not the transform's: inside a compound the collider has its own
// local pose, otherwise the actor's pose is already the collider's.
btTransform shapePose(const Actor& a, const ColliderSlot& s) {
  const btTransform& t = a.rb->getWorldTransform();
  return a.compound ? t * s.local : t;
}

// The ray against one collider, in world space.
bool rayCollider(const Actor& a, const ColliderSlot& s, const Vec3& o, const Vec3& d, float maxT,
                 float& t, Vec3& normal) {
  const btTransform pose = shapePose(a, s);
  const btTransform inv = pose.inverse();
  // The ray is moved into the collider's frame, where the shape is centred and aligned. The pose
  // has no scale, so t stays the same distance in world space; the direction is only rotated.
  const Vec3 lo = toVec(inv * toBt(o));
  const Vec3 ld = toVec(inv.getBasis() * toBt(d));
  Vec3 n;
  bool hit = false;
  switch (s.collider->shape()) {
    case ColliderShape::Box:
      // Bullet stores a box's extents less its margin; this call gives the full size.
      hit = geom::rayBox(
          lo, ld, toVec(static_cast<const btBoxShape*>(s.shape.get())->getHalfExtentsWithMargin()),
          maxT, t, n);
      break;
    case ColliderShape::Sphere:
      hit = geom::raySphere(lo, ld, static_cast<const btSphereShape*>(s.shape.get())->getRadius(),
                            maxT, t, n);
      break;
    case ColliderShape::Capsule: {
      auto* cap = static_cast<const btCapsuleShape*>(s.shape.get());
      // Bullet's half height runs from the middle to the centre of an end cap, so the radius comes
      // on top of it.
      hit = geom::rayCapsule(lo, ld, cap->getUpAxis(), cap->getHalfHeight(), cap->getRadius(), maxT,
                             t, n);
      break;
    }
    case ColliderShape::Mesh: hit = meshData(*s.shape).tree.ray(lo, ld, maxT, t, n); break;
  }
  if (hit) normal = glm::normalize(toVec(pose.getBasis() * toBt(n)));
  return hit;
}

bool passes(const ColliderSlot& s, const QueryFilter& f) {
  if (!s.collider) return false;
  if (s.collider->isTrigger() && !f.triggers) return false;
  // An ignoreBody of 0 ignores nothing, so colliders without a body, whose slot is also 0, are not
  // dropped by accident.
  if (f.ignoreBody && s.body == f.ignoreBody) return false;
  // With layer 2 cleared in the mask, shifting by 2 brings a 0 to the lowest bit and the collider
  // is skipped.
  return (f.layers >> s.collider->object().layer()) & 1u;
}

// Walks both of the broadphase's trees (moving and resting proxies) along the
// ray, nearer boxes first, skipping boxes beyond the nearest hit so far.
struct RayWalk {
  WorldImpl& w;
  Vec3 o, d, inv;
  float maxT;
  const QueryFilter& filter;
  std::vector<RayHit>* all = nullptr;
  InternalHit best;

  RayWalk(WorldImpl& world, const Vec3& from, const Vec3& dir, float range, const QueryFilter& f)
      : w(world), o(from), d(dir), maxT(range), filter(f) {
    // A huge number stands in for infinity, because 0 times infinity is NaN when the origin lies
    // exactly on a box face. With dir.x = 0 and a box from x = 1 to 2, an origin at 1.5 gives
    // about -5e29..5e29 and never limits the ray, while an origin at 0 gives an entry of 1e30, out
    // of reach.
    for (int i = 0; i < 3; ++i) inv[i] = dir[i] != 0 ? 1 / dir[i] : 1e30f;
  }

  // The nearest-hit search shortens the ray with each hit; when all hits are wanted it keeps its
  // full length.
  float reach() const { return all || !best.hit ? maxT : best.distance; }

  bool enters(const btDbvtNode* n, float& enter) const {
    const Vec3 t0 = (toVec(n->volume.Mins()) - o) * inv, t1 = (toVec(n->volume.Maxs()) - o) * inv;
    const Vec3 lo = glm::min(t0, t1), hi = glm::max(t0, t1);
    // The ray is inside the box once it has entered on all three axes and until it leaves the
    // first. Entries at 2, 3 and 1 with exits at 5, 6 and 9 mean it is inside from 3 to 5. The 0
    // covers an origin already inside.
    enter = std::max(std::max(lo.x, lo.y), std::max(lo.z, 0.0f));
    return enter <= std::min(std::min(hi.x, hi.y), std::min(hi.z, reach()));
  }

  void tree(const btDbvt& t) {
    if (!t.m_root) return;
    // The stack belongs to the world and is reused to save allocations, so walks must not be
    // nested: visit() must not start another ray.
    auto& stack = w.queryStack;
    stack.clear();
    float enter;
    if (enters(t.m_root, enter)) stack.push_back({t.m_root, enter});
    while (!stack.empty()) {
      const auto [n, at] = stack.back();
      stack.pop_back();
      if (at > reach()) continue;  // a nearer hit was found since it was pushed
      if (n->isleaf()) {
        visit(static_cast<const btBroadphaseProxy*>(n->data));
        continue;
      }
      float e0, e1;
      const bool h0 = enters(n->childs[0], e0), h1 = enters(n->childs[1], e1);
      if (h0 && h1) {
        // The nearer child on top, searched first, so that it prunes the other.
        if (e0 < e1) {
          stack.push_back({n->childs[1], e1});
          stack.push_back({n->childs[0], e0});
        } else {
          stack.push_back({n->childs[0], e0});
          stack.push_back({n->childs[1], e1});
        }
      } else if (h0) {
        stack.push_back({n->childs[0], e0});
      } else if (h1) {
        stack.push_back({n->childs[1], e1});
      }
    }
  }

  void run() {
    tree(w.broadphase->m_sets[0]);
    // The best hit carries over, so a hit in the first tree already prunes this one.
    tree(w.broadphase->m_sets[1]);
  }

  void visit(const btBroadphaseProxy* proxy) {
    const Actor* a = actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!a) return;
    // A compound body has one proxy for several colliders, so each is filtered and tested by
    // itself.
    for (uint32_t cid : a->colliders) {
      const ColliderSlot& s = w.colliders[cid];
      if (!passes(s, filter)) continue;
      float t;
      Vec3 n;
      // Passing reach() as the limit is what allows best to be overwritten below without comparing
      // distances.
      if (!rayCollider(*a, s, o, d, reach(), t, n)) continue;
      if (all) {
        RayHit h;
        h.point = o + d * t;
        h.normal = n;
        h.distance = t;
        h.collider = s.collider;
        h.body = s.body ? w.bodies[s.body].body : nullptr;
        all->push_back(h);
      } else {
        best = {true, t, o + d * t, n, cid};
      }
    }
  }
};

QueryFilter makeFilter(const WorldImpl& w, LayerMask mask, QueryTriggers triggers) {
  QueryFilter f;
  f.layers = mask.bits;
  // An explicit choice wins over the world's setting, which counts for UseSettings alone.
  f.triggers = triggers == QueryTriggers::Collide ||
               (triggers == QueryTriggers::UseSettings && w.queriesHitTriggers);
  return f;
}

WorldImpl* worldOf(Scene& scene) {
  // A query looks the world up without creating one; a scene without physics gives no hits. The
  // flush lets it see colliders that just joined or changed, but transforms moved since the last
  // step need syncTransforms() first.
  auto* pw = scene.findSystem<PhysicsWorld>();
  if (!pw) return nullptr;
  pw->impl().flush();
  return &pw->impl();
}

bool validRay(const Ray& ray, float maxDistance, Vec3& dir, float& range) {
  if (!isFinite(ray.origin) || !isFinite(ray.direction) || std::isnan(maxDistance)) return false;
  const float len = glm::length(ray.direction);
  // The negated comparisons also turn away a NaN length. A direction of zero length or a range of
  // zero or less is refused too.
  if (!(len > 1e-12f) || !(maxDistance > 0)) return false;
  // Distances are in metres whatever the length given: (0, 0, 5) becomes (0, 0, 1). An infinite
  // maxDistance is allowed and ends up as kMaxRange.
  dir = ray.direction / len;
  range = std::min(maxDistance, kMaxRange);
  return true;
}

}  // namespace

// Expects a unit direction and a finite range, as validRay makes them; the walk keeps a reference
// to the filter, which must outlive it.
InternalHit castRay(WorldImpl& w, const Vec3& from, const Vec3& dir, float maxDistance,
                    const QueryFilter& filter) {
  RayWalk walk(w, from, dir, maxDistance, filter);
  walk.run();
  return walk.best;
}

void castRayAll(WorldImpl& w, const Vec3& from, const Vec3& dir, float maxDistance,
                const QueryFilter& filter, std::vector<RayHit>& out) {
  RayWalk walk(w, from, dir, maxDistance, filter);
  walk.all = &out;
  walk.run();
  // The walk goes by bounding boxes, whose order need not be that of the hits inside. The hits are
  // added to what out already holds and all of it is sorted, so callers pass it empty.
  std::sort(out.begin(), out.end(),
            [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
}

bool sphereOverlaps(const WorldImpl& w, uint32_t slot, const Vec3& center, float radius) {
  const ColliderSlot& s = w.colliders[slot];
  // A slot may be empty or have no actor, and then there is no pose to test.
  if (!s.collider || !s.actor) return false;
  const btTransform inv = shapePose(*s.actor, s).inverse();
  const Vec3 c = toVec(inv * toBt(center));
  switch (s.collider->shape()) {
    case ColliderShape::Box:
      return geom::sphereOverlapsBox(
          c, radius,
          toVec(static_cast<const btBoxShape*>(s.shape.get())->getHalfExtentsWithMargin()));
    case ColliderShape::Sphere: {
      const float reach = radius + static_cast<const btSphereShape*>(s.shape.get())->getRadius();
      // Squares are compared to avoid a root: centres 1.2 apart with radii 0.5 and 0.8 give 1.44
      // <= 1.69, an overlap. Just touching counts.
      return glm::dot(c, c) <= reach * reach;
    }
    case ColliderShape::Capsule: {
      auto* cap = static_cast<const btCapsuleShape*>(s.shape.get());
      return geom::sphereOverlapsCapsule(c, radius, cap->getUpAxis(), cap->getHalfHeight(),
                                         cap->getRadius());
    }
    case ColliderShape::Mesh: return meshData(*s.shape).tree.overlapsSphere(c, radius);
  }
  return false;
}

RayHit toRayHit(const WorldImpl& w, const InternalHit& h) {
  RayHit r;
  r.point = h.point;
  r.normal = h.normal;
  r.distance = h.distance;
  const ColliderSlot& s = w.colliders[h.slot];
  r.collider = s.collider;
  r.body = s.body ? w.bodies[s.body].body : nullptr;
  return r;
}

SceneObject& RayHit::object() const {
  assert(collider && "RayHit::object() of an empty hit");
  return collider->object();
}

std::optional<RayHit> raycast(Scene& scene, const Ray& ray, float maxDistance, LayerMask mask,
                              QueryTriggers triggers) {
  WorldImpl* w = worldOf(scene);
  Vec3 dir;
  float range;
  // dir and range are set only when validRay returns true, so nothing may read them before this
  // line.
  if (!w || !validRay(ray, maxDistance, dir, range)) return std::nullopt;
  InternalHit h = castRay(*w, ray.origin, dir, range, makeFilter(*w, mask, triggers));
  if (!h.hit) return std::nullopt;
  return toRayHit(*w, h);
}

size_t raycastAll(Scene& scene, const Ray& ray, float maxDistance, std::vector<RayHit>& out,
                  LayerMask mask, QueryTriggers triggers) {
  // Cleared before any early return, so a refused ray does not leave the hits of an earlier call
  // behind.
  out.clear();
  WorldImpl* w = worldOf(scene);
  Vec3 dir;
  float range;
  if (!w || !validRay(ray, maxDistance, dir, range)) return 0;
  castRayAll(*w, ray.origin, dir, range, makeFilter(*w, mask, triggers), out);
  return out.size();
}

namespace {

struct SphereSweep final : btCollisionWorld::ConvexResultCallback {
  const WorldImpl& w;
  const QueryFilter& filter;
  Vec3 start;
  float radius;
  uint32_t slot = 0;
  Vec3 point{0}, normal{0};

  SphereSweep(const WorldImpl& world, const QueryFilter& f, const Vec3& s, float r)
      : w(world), filter(f), start(s), radius(r) {}

  // Replaces Bullet's own group and mask test. Layers and triggers are judged per collider in
  // addSingleResult, since the parts of one compound may differ in both.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != nullptr;
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    const Actor* a = actorOf(r.m_hitCollisionObject);
    // For a convex part of a compound, Bullet passes the child's index in m_triangleIndex; -1
    // stands for a result without shape info.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const uint32_t cid = w.slotAt(*a, child);
    // Returning the fraction unchanged discards this result, and the sweep goes on with the same
    // limit.
    if (!cid || !passes(w.colliders[cid], filter)) return m_closestHitFraction;
    // Colliders the sphere starts in are not hit (as with rays).
    if (sphereOverlaps(w, cid, start, radius * 0.999f)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    slot = cid;
    // Despite its name, this is used as a world-space point, as Bullet's own closest-hit callback
    // does; only the normal may still need turning into world space.
    point = toVec(r.m_hitPointLocal);
    const btVector3 n =
        normalInWorld ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    normal = toVec(n.normalized());
    return r.m_hitFraction;
  }
};

struct OverlapVisitor final : btBroadphaseAabbCallback {
  const WorldImpl& w;
  const QueryFilter& filter;
  Vec3 c;
  float r;
  std::vector<Collider*>& out;
  OverlapVisitor(const WorldImpl& world, const QueryFilter& f, const Vec3& centre, float radius,
                 std::vector<Collider*>& o)
      : w(world), filter(f), c(centre), r(radius), out(o) {}
  bool process(const btBroadphaseProxy* proxy) override {
    const Actor* a = actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!a) return true;
    // The broadphase compares boxes alone, so each collider needs the exact test: for radius 1
    // around the origin, the point (0.9, 0.9, 0.9) is inside the box but about 1.56 away.
    for (uint32_t cid : a->colliders)
      if (passes(w.colliders[cid], filter) && sphereOverlaps(w, cid, c, r))
        out.push_back(w.colliders[cid].collider);
    return true;
  }
};

}  // namespace

std::optional<RayHit> sphereCast(Scene& scene, const Ray& ray, float radius, float maxDistance,
                                 LayerMask mask, QueryTriggers triggers) {
  WorldImpl* w = worldOf(scene);
  Vec3 dir;
  float range;
  // A sweep needs a radius above zero, whereas overlapSphere also takes 0.
  if (!w || !validRay(ray, maxDistance, dir, range) || !(radius > 0) || !std::isfinite(radius))
    return std::nullopt;
  const QueryFilter filter = makeFilter(*w, mask, triggers);
  btSphereShape sphere(radius);
  SphereSweep cb(*w, filter, ray.origin, radius);
  const btTransform from(btQuaternion::getIdentity(), toBt(ray.origin));
  const btTransform to(btQuaternion::getIdentity(), toBt(ray.origin + dir * range));
  w->world->convexSweepTest(&sphere, from, to, cb, 0);
  // The slot is set only by an accepted result, so 0 here means that nothing passed the filter.
  if (!cb.hasHit() || !cb.slot) return std::nullopt;
  RayHit h;
  h.point = cb.point;
  h.normal = cb.normal;
  // This is how far the sphere's centre travels, not the distance to the contact point: a fraction
  // of 0.25 over a range of 20 m gives 5 m.
  h.distance = cb.m_closestHitFraction * range;
  const ColliderSlot& s = w->colliders[cb.slot];
  h.collider = s.collider;
  h.body = s.body ? w->bodies[s.body].body : nullptr;
  return h;
}

size_t overlapSphere(Scene& scene, const Vec3& center, float radius, std::vector<Collider*>& out,
                     LayerMask mask, QueryTriggers triggers) {
  out.clear();
  WorldImpl* w = worldOf(scene);
  // A radius of 0 is allowed and tests a single point; NaN fails the comparison.
  if (!w || !isFinite(center) || !(radius >= 0) || !std::isfinite(radius)) return 0;
  const QueryFilter filter = makeFilter(*w, mask, triggers);
  OverlapVisitor v(*w, filter, center, radius, out);
  const btVector3 e(radius, radius, radius);
  w->broadphase->aabbTest(toBt(center) - e, toBt(center) + e, v);
  return out.size();
}

}  // namespace engine::physics
