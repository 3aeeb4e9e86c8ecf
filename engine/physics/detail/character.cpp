// The movement solver of character bodies: collide-and-slide on Bullet's
// convex sweeps, with step climbing, slope limits, gravity and ground snap.
//
// Each step: walk the wanted horizontal move, sliding
// along what it meets; if a steep face blocked a grounded walk, try the same
// move lifted by stepHeight and keep it if it got further and landed on
// walkable ground; then fall (or snap down onto the ground when grounded, so
// stairs and slopes downhill do not make it hop); last, settle: out of
// anything it was left inside (a door closed on it, the clown walked into it),
// a skin's gap to everything, and note what it touches (collision callbacks).
//
// Jitter-free by construction: every stop keeps a small skin gap along the
// motion, a slide never turns the move back against the wanted direction,
// and in a crease of two planes the move runs along their common line or stops.
#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/detail/query_impl.hpp"
#include "engine/physics/detail/world_impl.hpp"

namespace engine::physics {

namespace {

constexpr float kSkin = 0.01f;       // gap kept to surfaces (m)
constexpr int kMaxSlides = 4;        // planes met in one move
constexpr int kMaxPushes = 4;        // rounds of pushing out of overlaps
constexpr float kTouch = 2 * kSkin;  // what counts as touching for callbacks

struct Sweep {
  bool hit = false;
  float fraction = 1;
  Vec3 normal{0, 1, 0};
  Vec3 point{0};
  uint32_t slot = 0;
};

// Closest solid hit along a sweep, ignoring the body itself and any surface
// the move leaves or runs along (so starting in contact never blocks).
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
  const WorldImpl& w;
  uint32_t self;
  btVector3 dir;
  Sweep best;

  SweepCallback(const WorldImpl& world, uint32_t body, const btVector3& d)
      : w(world), self(body), dir(d) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ConvexResultCallback::needsCollision(proxy)) return false;
    const Actor* a = actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return a && a->body != self && !a->trigger;
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    const btVector3 n =
        normalInWorld ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir) >= -1e-3f) return m_closestHitFraction;
    const Actor* a = actorOf(r.m_hitCollisionObject);
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const uint32_t cid = w.slotAt(*a, child);
    if (!cid || !w.colliders[cid].collider || w.colliders[cid].collider->isTrigger())
      return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    best = {true, r.m_hitFraction, toVec(n.normalized()), toVec(r.m_hitPointLocal), cid};
    return r.m_hitFraction;
  }
};

struct Contact {
  float distance;
  Vec3 push;  // unit, out of the other collider
  Vec3 point;
  uint32_t slot;
};

// Everything within kTouch of the capsule at its probe pose.
struct ProbeCallback final : btCollisionWorld::ContactResultCallback {
  const WorldImpl& w;
  const btCollisionObject* probe;
  uint32_t self;
  std::array<Contact, 32> contacts{};
  int count = 0;

  ProbeCallback(const WorldImpl& world, const btCollisionObject* p, uint32_t body)
      : w(world), probe(p), self(body) {
    m_closestDistanceThreshold = kTouch;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ContactResultCallback::needsCollision(proxy)) return false;
    const Actor* a = actorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return a && a->body != self && !a->trigger;
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    const bool weAre0 = w0->getCollisionObject() == probe;
    const btCollisionObject* other = weAre0 ? w1->getCollisionObject() : w0->getCollisionObject();
    const Actor* a = actorOf(other);
    if (!a) return 0;
    const uint32_t cid = w.slotAt(*a, weAre0 ? i1 : i0);
    if (!cid || !w.colliders[cid].collider || w.colliders[cid].collider->isTrigger()) return 0;
    if (cp.getDistance() > kTouch || count == static_cast<int>(contacts.size())) return 0;
    const Vec3 n = toVec(cp.m_normalWorldOnB);
    contacts[static_cast<size_t>(count++)] = {
        cp.getDistance(), weAre0 ? n : -n,
        toVec(weAre0 ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA()), cid};
    return 0;
  }
};

struct Solver {
  WorldImpl& w;
  BodySlot& bs;
  Actor& actor;
  const btConvexShape* shape;
  btTransform local;
  Quat rotation;
  Vec3 up;
  float cosSlope;
  uint32_t self;
  uint32_t sweepSlot;
  int group, mask;
  float dt;
  float mass;
  struct Push {
    btRigidBody* body;
    Vec3 direction;
    float speed;
  };
  std::array<Push, 8> pushes{};
  int pushCount = 0;

  btTransform pose(const Vec3& p) const { return toBt(p, rotation) * local; }

  Sweep sweep(const Vec3& from, const Vec3& delta) const {
    const float len2 = glm::dot(delta, delta);
    if (len2 < 1e-12f) return {};
    SweepCallback cb(w, self, toBt(delta / std::sqrt(len2)));
    cb.m_collisionFilterGroup = group;
    cb.m_collisionFilterMask = mask;
    w.world->convexSweepTest(shape, pose(from), pose(from + delta), cb, 0);
    return cb.best;
  }

  bool walkable(const Vec3& n) const { return glm::dot(n, up) >= cosSlope - 1e-4f; }

  // A hit on an edge reports the capsule's round normal; what it stands on is
  // the face beyond the edge, so look straight down just past the contact.
  bool groundUnder(const Sweep& h, const Vec3& bodyAt, Vec3& normal, Vec3& point) const {
    if (walkable(h.normal)) {
      normal = h.normal;
      point = h.point;
      return true;
    }
    Vec3 out = h.point - bodyAt;
    out -= up * glm::dot(out, up);
    const float len = glm::length(out);
    if (len < 1e-5f) return false;
    const Vec3 from = h.point + out / len * 0.02f + up * 0.05f;
    QueryFilter f;
    f.layers = static_cast<uint32_t>(mask);
    f.ignoreBody = self;
    const InternalHit g = castRay(w, from, -up, 0.1f, f);
    if (!g.hit || !walkable(g.normal)) return false;
    normal = g.normal;
    point = g.point;
    return true;
  }

  // Whether the face met at `at` rises above a step: a level ray from the
  // capsule's axis, just over step height, toward the contact. Much cheaper
  // than the three sweeps of a step-up that a wall would refuse anyway.
  bool tallerThanStep(const Vec3& p, const Vec3& at, float stepHeight) const {
    const Vec3 from = p + up * (footOffset() + stepHeight + 0.02f);
    Vec3 toward = at - from;
    toward -= up * glm::dot(toward, up);
    const float len = glm::length(toward);
    if (len < 1e-5f) return false;
    QueryFilter f;
    f.layers = static_cast<uint32_t>(mask);
    f.ignoreBody = self;
    const InternalHit h = castRay(w, from, toward / len, len + 0.05f, f);
    return h.hit && !walkable(h.normal);
  }

  // Height of the capsule's lowest point above `p` along up.
  float footOffset() const {
    const btQuaternion q = toBt(rotation) * local.getRotation();
    const btVector3 support = shape->localGetSupportingVertex(quatRotate(q.inverse(), toBt(-up)));
    return glm::dot(toVec(toBt(Vec3(0), rotation) * local * support), up);
  }

  void note(const Sweep& h) {
    if (h.hit) w.addRecord(sweepSlot, h.slot, false, {h.point, h.normal, 0});
  }

  struct Slide {
    Vec3 position;
    bool blockedBySteep = false;
    Vec3 blockedAt{0};  // where the first steep face was met
  };

  Slide slide(Vec3 p, const Vec3& delta, bool grounded) {
    Slide out;
    Vec3 remaining = delta;
    Vec3 planes[3];
    int planeCount = 0;
    for (int i = 0; i < kMaxSlides && glm::dot(remaining, remaining) > 1e-12f; ++i) {
      const Sweep h = sweep(p, remaining);
      if (!h.hit) {
        p += remaining;
        break;
      }
      note(h);
      const float len = glm::length(remaining);
      const Vec3 dir = remaining / len;
      // Stop short along the move so the gap to the surface is about kSkin.
      const float facing = std::max(-glm::dot(dir, h.normal), 0.2f);
      const float travel = std::max(0.0f, h.fraction * len - kSkin / facing);
      p += dir * travel;
      Vec3 n = h.normal;
      if (!walkable(n)) {
        if (!out.blockedBySteep) out.blockedAt = h.point;
        out.blockedBySteep = true;
        if (grounded) {
          // A wall met on foot pushes sideways only: no climbing it, no sinking.
          Vec3 flat = n - up * glm::dot(n, up);
          if (glm::dot(flat, flat) > 1e-6f) n = glm::normalize(flat);
        }
      }
      remaining = dir * (len - travel);
      pushAside(h, remaining);
      remaining -= n * glm::dot(remaining, n);
      for (int k = 0; k < planeCount; ++k) {
        if (glm::dot(remaining, planes[k]) >= -1e-6f) continue;
        // Pushed back into an earlier plane: run along the crease, or stop.
        Vec3 crease = glm::cross(planes[k], n);
        const float cl = glm::length(crease);
        remaining = cl < 1e-4f ? Vec3(0) : crease / cl * glm::dot(crease / cl, remaining);
        break;
      }
      if (planeCount == 3) break;
      planes[planeCount++] = n;
      if (glm::dot(remaining, delta) <= 0) break;  // never back up against the wish
    }
    out.position = p;
    return out;
  }

  // A dynamic body in the way is given the speed the walk had into it (less
  // for a heavier one); the walk stops at it this step and follows next step.
  void pushAside(const Sweep& h, const Vec3& blocked) {
    const Actor* other = w.colliders[h.slot].actor;
    if (!other || !other->dynamic || pushCount == static_cast<int>(pushes.size())) return;
    const float into = -glm::dot(blocked, h.normal) / dt;
    if (into <= 0) return;
    const float otherMass = other->rb->getInvMass() > 0 ? 1 / other->rb->getInvMass() : 1e30f;
    const float share = std::min(1.0f, 2 * mass / (mass + otherMass));
    pushes[static_cast<size_t>(pushCount++)] = {other->rb.get(), -h.normal, into * share};
  }

  void applyPushes() {
    for (int i = 0; i < pushCount; ++i) {
      const Push& p = pushes[static_cast<size_t>(i)];
      const btVector3 dir = toBt(p.direction);
      const float now = p.body->getLinearVelocity().dot(dir);
      if (now >= p.speed) continue;
      p.body->setLinearVelocity(p.body->getLinearVelocity() +
                                dir * (p.speed - now) * p.body->getLinearFactor());
      p.body->activate(true);
    }
  }

  // Keeps at least half the skin between the capsule and everything solid:
  // out of overlaps (a door closed on it, the clown walked into it) and back
  // from where the sweeps' rounding let it creep, worst contact first. The
  // last contact test also tells what it touches (collision callbacks).
  Vec3 settle(Vec3 p) {
    for (int round = 0;; ++round) {
      bs.probe->setWorldTransform(pose(p));
      ProbeCallback cb(w, bs.probe.get(), self);
      cb.m_collisionFilterGroup = group;
      cb.m_collisionFilterMask = mask;
      w.world->contactTest(bs.probe.get(), cb);
      const Contact* worst = nullptr;
      for (int i = 0; i < cb.count; ++i) {
        const Contact& c = cb.contacts[static_cast<size_t>(i)];
        if (c.distance < kSkin * 0.5f && (!worst || c.distance < worst->distance)) worst = &c;
      }
      if (!worst || round == kMaxPushes) {
        for (int i = 0; i < cb.count; ++i) {
          const Contact& c = cb.contacts[static_cast<size_t>(i)];
          w.addRecord(sweepSlot, c.slot, false, {c.point, c.push, c.distance});
        }
        return p;
      }
      p += worst->push * (kSkin - worst->distance);
    }
  }
};

}  // namespace

void WorldImpl::moveCharacter(BodySlot& bs, float dt) {
  Actor& a = *bs.actor;
  RigidBody& body = *bs.body;
  const bool wantMove = bs.moveRequested;
  const Vec3 target = bs.targetPosition;
  bs.moveRequested = false;
  if (bs.turnRequested) {
    bs.turnRequested = false;
    a.rotation = bs.targetRotation;
    a.object->transform().setRotation(bs.targetRotation);
    a.rotation = a.object->transform().rotation();
    a.version = a.object->transform().version();
  }
  a.preStepVelocity = Vec3(0);
  if (!bs.sweepCollider || !bs.probe) return;

  const ColliderSlot& cs = colliders[bs.sweepCollider];
  const float g = glm::length(gravity);
  Solver s{*this,
           bs,
           a,
           static_cast<const btConvexShape*>(cs.shape.get()),
           a.compound ? cs.local : btTransform::getIdentity(),
           a.rotation,
           g > 1e-6f ? -gravity / g : kUp,
           std::cos(std::clamp(body.slopeLimit(), 0.0f, 89.0f) * kDegToRad),
           a.body,
           bs.sweepCollider,
           groupOf(a.layer),
           maskOf(a.layer),
           dt,
           body.mass()};
  const Vec3 up = s.up;
  bool& grounded = WorldAccess::grounded(body);
  Vec3& carried = bs.carried;

  const Vec3 start = a.position;
  const Vec3 wanted = wantMove ? target - start : Vec3(0);
  // Gravity acts on what the body carries; on the ground only a launch upward survives.
  if (grounded && glm::dot(carried, up) <= 0) carried = Vec3(0);
  if (body.useGravity() && !grounded) carried -= up * (g * dt);
  carried *= std::pow(1.0f - std::clamp(body.drag(), 0.0f, 1.0f), dt);

  Vec3 p = start;
  const Vec3 motion = wanted + carried * dt;
  const Vec3 vertical = up * glm::dot(motion, up);
  const Vec3 horizontal = motion - vertical;
  bool stepped = false;
  Vec3 groundNormal = up;

  if (glm::dot(horizontal, horizontal) > 1e-12f) {
    const Vec3 dirH = glm::normalize(horizontal);
    const Solver::Slide flat = s.slide(p, horizontal, grounded);
    Vec3 result = flat.position;
    if (grounded && flat.blockedBySteep && body.stepHeight() > kSkin &&
        !s.tallerThanStep(p, flat.blockedAt, body.stepHeight())) {
      // Try the move one step up: a stair riser blocks the flat move only.
      const float progressFlat = glm::dot(flat.position - p, dirH);
      const Sweep lift = s.sweep(p, up * body.stepHeight());
      const float raise =
          lift.hit ? std::max(0.0f, lift.fraction * body.stepHeight() - kSkin) : body.stepHeight();
      if (raise > kSkin) {
        const Vec3 raised = p + up * raise;
        const Solver::Slide high = s.slide(raised, horizontal, true);
        if (glm::dot(high.position - raised, dirH) > progressFlat + 1e-4f) {
          const float reach = raise + 2 * kSkin;
          const Sweep down = s.sweep(high.position, -up * reach);
          Vec3 n, ground;
          const Vec3 landed = high.position - up * std::max(0.0f, down.fraction * reach - kSkin);
          // What it lands on may be no higher than a step above the feet it started on.
          const float feet = glm::dot(p, up) + s.footOffset();
          if (down.hit && s.groundUnder(down, landed, n, ground) &&
              glm::dot(ground, up) - feet <= body.stepHeight() + kSkin) {
            result = landed;
            stepped = true;
            groundNormal = n;
            s.note(down);
          }
        }
      }
    }
    p = result;
  }

  bool nowGrounded = false;
  const float fall = -glm::dot(vertical, up);
  if (fall < 0) {
    // Going up (a launch): stop at a ceiling.
    const Solver::Slide rise = s.slide(p, vertical, false);
    if (glm::dot(rise.position - p, up) < -fall - 1e-5f) carried -= up * glm::dot(carried, up);
    p = rise.position;
  } else {
    // Falling, or held to the ground: look below for what it stands on.
    const float snap = (grounded || stepped) ? body.stepHeight() : 0.0f;
    const float reach = fall + snap + 2 * kSkin;
    const Sweep down = s.sweep(p, -up * reach);
    Vec3 n, ground;
    if (down.hit && s.groundUnder(down, p - up * (down.fraction * reach), n, ground)) {
      const float facing = std::max(glm::dot(down.normal, up), 0.2f);
      p -= up * (down.fraction * reach - kSkin / facing);
      nowGrounded = true;
      groundNormal = n;
      carried = Vec3(0);
      s.note(down);
    } else if (down.hit && down.fraction * reach <= fall + 2 * kSkin) {
      // Too steep to stand on: slide down it.
      p = s.slide(p, -up * fall, false).position;
      s.note(down);
    } else {
      p -= up * fall;
    }
  }
  grounded = nowGrounded;
  WorldAccess::groundNormal(body) = nowGrounded ? groundNormal : up;

  if (!isFinite(p)) {
    if (!a.warnedNonFinite)
      warnf("{}: the movement solver lost its position; kept", a.object->path());
    a.warnedNonFinite = true;
    p = start;
    carried = Vec3(0);
  }
  // Resting on the ground: keep exactly still rather than drift by rounding.
  if (!wantMove && nowGrounded && glm::length(p - start) < 1e-4f) p = start;
  p = s.settle(p);
  s.applyPushes();

  a.preStepVelocity = (p - start) / dt;
  WorldAccess::velocity(body) = a.preStepVelocity;
  a.travelled = true;
  a.rb->setWorldTransform(toBt(p, a.rotation));
  world->updateSingleAabb(a.rb.get());
}

}  // namespace engine::physics
