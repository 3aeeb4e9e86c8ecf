// Internal to engine/physics: the state behind a PhysicsWorld.
//
// Colliders and bodies live in slot tables (index 0 unused; a component holds
// its slot index). Bullet objects are "actors":
//   Static    one collider without a body (kinematic in Bullet once moved)
//   Body      a RigidBody: its solid colliders (a compound when several or
//             offset), or its triggers when it has no solid one
//   Follower  a trigger collider of a body that also has solid ones; it
//             follows the body after each step
// Structural changes (enable, disable, new sizes) mark slots dirty; flush()
// rebuilds what is dirty before any step or query. Removal sends its trigger
// exits at once; its slot index is only reused after the next flush, so no
// Bullet object ever names a slot that now means another collider.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/debug_draw.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/detail/bullet.hpp"
#include "engine/physics/detail/triangle_tree.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

namespace engine::physics {

// Reaches the private parts of the components (declared friend by them).
struct WorldAccess {
  static uint32_t& slot(Collider& c) { return c.mSlot; }
  static uint32_t& slot(RigidBody& b) { return b.mSlot; }
  static PhysicsWorld*& world(Collider& c) { return c.mWorld; }
  static PhysicsWorld*& world(RigidBody& b) { return b.mWorld; }
  static RigidBody& state(RigidBody& b) { return b; }
  static Vec3& velocity(RigidBody& b) { return b.mVelocity; }
  static Vec3& angularVelocity(RigidBody& b) { return b.mAngularVelocity; }
  static bool& grounded(RigidBody& b) { return b.mGrounded; }
  static Vec3& groundNormal(RigidBody& b) { return b.mGroundNormal; }
  static AssetRef<Mesh>& mesh(MeshCollider& c) { return c.mMesh; }
  static int& dropped(MeshCollider& c) { return c.mDropped; }
};

// A mesh collider's shape: our own copies of the (scaled, cleaned) arrays,
// Bullet's tree over them for collisions, ours for queries. The Bullet shape's
// user pointer leads back here.
struct MeshShapeData {
  std::vector<float> vertices;
  std::vector<int> indices;
  btTriangleIndexVertexArray array;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
  TriangleTree tree;
  int dropped = 0;
  int total = 0;
};

inline const MeshShapeData& meshData(const btCollisionShape& s) {
  return *static_cast<const MeshShapeData*>(s.getUserPointer());
}

enum class ActorKind : uint8_t { Static, Body, Follower };

struct Actor {
  ActorKind kind = ActorKind::Static;
  bool trigger = false;    // no contact response: reports overlaps
  bool dynamic = false;    // a simulated body (not kinematic, not character)
  bool character = false;  // moved by the movement solver
  bool kinematic = false;  // Bullet kinematic object (kinematic body, character, moved static)
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;  // when the shape is made of several parts
  std::shared_ptr<btCollisionShape> shape;    // the single shape (also keeps compound parts alive)
  std::vector<std::shared_ptr<btCollisionShape>> parts;
  std::vector<uint32_t> colliders;  // collider slots; compound child i is colliders[i]
  SceneObject* object = nullptr;    // the object whose transform drives the actor
  uint32_t body = 0;                // body slot (Body, Follower)
  int layer = 0;
  btTransform offset = btTransform::getIdentity();  // Static/Follower: pose in the object's frame

  // The object's true pose as last taken in or written, and its transform version.
  uint32_t version = 0;
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1};
  // Pose before the last step, for interpolation.
  Vec3 previousPosition{0};
  Quat previousRotation{1, 0, 0, 0};
  bool shown = false;                  // an interpolated pose is in the transform right now
  uint32_t shownVersion = 0;           // the transform version after writing it
  Vec3 preStepVelocity{0};             // velocity just before the last step (contacts)
  bool travelled = false;              // kinematic or character moved by the world this step
  bool fresh = false;                  // a new static collider, tested against its neighbours once
  SceneObject* layerObject = nullptr;  // whose layer the actor has (Follower: its collider's)
  bool warnedNonFinite = false;
};

struct ColliderSlot {
  Collider* collider = nullptr;   // nullptr: free (or waiting to be freed)
  ObjectHandle handle;            // the collider's handle (events resolve it)
  uint32_t body = 0;              // the body slot it moves with (0: static)
  SceneObject* parent = nullptr;  // its object's parent when resolved
  Actor* actor = nullptr;         // where it lives in Bullet; nullptr: not built or refused
  int child = -1;                 // its index in the actor's compound (-1: the actor's only shape)
  std::shared_ptr<btCollisionShape> shape;
  btTransform local = btTransform::getIdentity();  // pose in its actor's frame
  Vec3 scale{1};                                   // object scale the shape was built for
  uint32_t meshVersion = 0;
  uint32_t childVersion = 0;  // version of its object's transform (child colliders of a body)
  bool dirty = false;
  bool moved = false;    // a static collider moved by its transform at least once
  bool refused = false;  // bad shape; logged
};

struct BodySlot {
  RigidBody* body = nullptr;
  Actor* actor = nullptr;
  std::vector<Actor*> followers;
  std::vector<uint32_t> colliders;
  bool dirty = false;
  // Requests for the next step.
  bool moveRequested = false, turnRequested = false;
  Vec3 targetPosition{0};
  Quat targetRotation{1, 0, 0, 0};
  // Character: its own velocity (gravity, launches) and the capsule it sweeps.
  Vec3 carried{0};
  uint32_t sweepCollider = 0;
  std::unique_ptr<btCollisionObject> probe;  // the capsule alone, for contact tests
};

// A pair of colliders touching or overlapping after a step. Normals point
// from b toward a; points lie on b's surface.
// Points are only read for pairs that begin touching: a record from a
// manifold keeps the manifold and copies its points when needed.
struct ContactRecord {
  uint64_t key = 0;
  uint32_t a = 0, b = 0;
  bool trigger = false;
  const btPersistentManifold* manifold = nullptr;
  int count = 0;
  std::array<ContactPoint, Collision::kMaxContacts> points{};
  Vec3 velocityA{0}, velocityB{0};
};

enum class EventType : uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

// `receiver` hears about `other`. For CollisionEnter the record says where.
struct PhysicsEvent {
  EventType type;
  ObjectHandle receiver, other;
  bool receiverIsA = true;
  bool otherLeaving = false;  // exit because `other` left the world: it may be out of it now
  uint32_t record = 0;        // index into the step's records (CollisionEnter)
};

inline uint64_t pairKey(uint32_t a, uint32_t b) {
  return a < b ? (static_cast<uint64_t>(a) << 32) | b : (static_cast<uint64_t>(b) << 32) | a;
}

struct WorldImpl {
  explicit WorldImpl(PhysicsWorld& owner);
  ~WorldImpl();

  PhysicsWorld& owner;
  Scene& scene;

  // Bullet.
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::unique_ptr<btOverlapFilterCallback> filter;

  // Settings.
  Vec3 gravity{0, -9.81f, 0};
  std::array<uint32_t, 32> layerMasks;  // bit j of [i]: layers i and j meet
  bool queriesHitTriggers = false;
  float margin = 0.04f;

  // Tables.
  std::vector<ColliderSlot> colliders{1};
  std::vector<uint32_t> freeColliders, pendingFreeColliders;
  std::vector<BodySlot> bodies{1};
  std::vector<uint32_t> freeBodies, pendingFreeBodies;
  std::vector<std::unique_ptr<Actor>> actors;
  std::vector<uint32_t> dirtyColliders, dirtyBodies;
  bool dirty = false;
  size_t actorsAtLastOptimize = 0;
  std::vector<Actor*> movedLastStep;  // actors whose transform the last step wrote
  std::vector<Actor*> freshStatics;   // static actors awake for their first step
  int steps = 0;
  int awakeBodies = 0;
  double stepSeconds = 0, simulationSeconds = 0;

  // Contacts.
  std::vector<ContactRecord> records;
  std::vector<std::pair<uint64_t, uint32_t>> order;    // (key, record) sorted
  std::vector<uint64_t> triggerPairs, collisionPairs;  // sorted keys after the last step
  std::vector<uint64_t> nowTriggers, nowCollisions;    // scratch of diffContacts
  std::vector<std::pair<uint64_t, uint32_t>> firsts;   // (key, record) of each pair this step
  std::vector<PhysicsEvent> events;
  std::vector<std::pair<const btDbvtNode*, float>> queryStack;  // scratch of the query tree walks
  std::vector<ContactRecord> eventRecords;  // records the queued events refer to
  bool dispatching = false;

  // Shapes shared between colliders of the same size.
  std::map<std::tuple<int, float, float, float, float>, std::weak_ptr<btCollisionShape>> shapeCache;
  std::map<std::tuple<const Mesh*, uint32_t, float, float, float>, std::weak_ptr<btCollisionShape>>
      meshCache;

  // Structure (world_build.cpp; bodies in world_body.cpp, shapes in world_shapes.cpp).
  uint32_t addCollider(Collider& c);
  void removeCollider(Collider& c);
  void markCollider(uint32_t id);
  uint32_t addBody(RigidBody& b);
  void removeBody(RigidBody& b);
  void markBody(uint32_t id);
  void flush();
  void rebuildStatic(uint32_t id);
  void rebuildBody(uint32_t id);
  void addBodyActor(uint32_t id, const std::vector<uint32_t>& parts, bool trigger, bool kinematic,
                    bool character);
  void addFollowers(uint32_t id, const std::vector<uint32_t>& triggers);
  void chooseSweepPart(BodySlot& bs, const std::vector<uint32_t>& solids, bool anyCollider);
  void destroyActor(Actor* a);
  void saveBodyState(BodySlot& bs);
  RigidBody* resolveBody(Collider& c) const;
  std::shared_ptr<btCollisionShape> buildShape(ColliderSlot& slot);
  std::shared_ptr<btCollisionShape> buildMeshShape(ColliderSlot& slot, const Vec3& scale);
  std::shared_ptr<btCollisionShape> refuseShape(ColliderSlot& slot, const std::string& why);
  btTransform colliderPose(const ColliderSlot& slot) const;  // world pose of the shape
  void addToWorld(Actor& a);
  void removeFromWorld(Actor& a);
  void refreshFilters();
  void readd(Actor& a);
  int groupOf(int layer) const { return static_cast<int>(1u << layer); }
  int maskOf(int layer) const { return static_cast<int>(layerMasks[static_cast<size_t>(layer)]); }
  Collider* colliderAt(const Actor& a, int childIndex) const;
  uint32_t slotAt(const Actor& a, int childIndex) const;

  // Stepping (physics_world.cpp).
  void step(float dt);
  void syncFromTransforms(float dt);
  void syncCompoundParts(Actor& a);
  void applyRequests(float dt);
  void writeBack();
  void showInterpolated(float alpha);
  void restoreTruth();

  // Characters (character.cpp).
  void moveCharacter(BodySlot& bs, float dt);

  // Contacts and callbacks (contacts.cpp).
  void gatherContacts();
  void addRecord(uint32_t a, uint32_t b, bool trigger, const ContactPoint& p);
  void addRecord(uint32_t a, uint32_t b, bool trigger, const btPersistentManifold* m);
  void readPoints(ContactRecord& r) const;
  void diffContacts();
  // Exits for the overlaps of a collider leaving the world (sent at once).
  void leaving(uint32_t slot, ObjectHandle handle);
  void dispatch();
  void deliver(const PhysicsEvent& e);

  // Debug lines (debug_lines.cpp).
  void drawDebug(DebugDraw& dd) const;
};

// Rejects broadphase pairs the collision matrix or the kinds of the two
// actors rule out, so Bullet never even tests them.
struct OverlapFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

inline Actor* actorOf(const btCollisionObject* o) {
  return static_cast<Actor*>(o->getUserPointer());
}

}  // namespace engine::physics
