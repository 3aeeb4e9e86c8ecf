// PhysicsWorld: the physics of one scene (a SceneSystem, made on first use by
// scene.system<PhysicsWorld>()). Colliders and bodies join it when they are
// enabled and leave it when they are disabled, deactivated or destroyed.
//
// Each fixed step (0.02 s of scaled time, after the behaviours' fixedUpdate):
//   1. transforms moved by game code since the last step are taken in;
//   2. characters walk (collide-and-slide solver), kinematic bodies travel to
//      their targets;
//   3. one simulation step;
//   4. awake bodies write their poses to their transforms;
//   5. trigger enter/stay/exit and collision enter go to the behaviours on
//      both objects involved (and on the objects of their bodies).
//
// Callback rules:
//   - Triggers report every collider they overlap whose layer they meet,
//     static or not, as long as one of the two moves (a body, or a collider
//     whose transform was moved). Collisions begin between a dynamic body or
//     a character and anything solid.
//   - Disabling a collider or its body, deactivating or destroying its object
//     takes it out of the world at once: the other side of each of its
//     overlaps hears onTriggerExit then; the leaving side hears nothing.
//   - No callback reaches a behaviour that is disabled, inactive or whose
//     object is being destroyed; nothing is reported about colliders being
//     destroyed except that exit.
//   - Contacts are found where bodies stood when the step began: a dynamic
//     body's enter or exit comes one step after it crossed the boundary;
//     kinematic bodies, characters and moved colliders are found where they
//     were moved to.
//   - Callbacks may enable, disable and destroy anything. The events of a step
//     are all told, in order, even if an earlier callback turned off one side
//     (its exit then follows).
//
// Threading: main thread only.
#pragma once

#include <memory>

#include "engine/core/math.hpp"
#include "engine/core/scene.hpp"

namespace engine::physics {

class Collider;
class RigidBody;
struct WorldImpl;

class PhysicsWorld final : public SceneSystem {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;

  int order() const override { return -100; }  // before other systems see the step
  void fixedStep(float dt) override;
  void preRender() override;
  void endFrame() override;

  // Settings (PhysicsSettings sets them from scene data) ---------------------
  Vec3 gravity() const;
  void setGravity(const Vec3& g);
  bool layersCollide(int a, int b) const;
  void setLayersCollide(int a, int b, bool collide);
  void resetLayerMatrix();  // every pair meets
  bool queriesHitTriggers() const;
  void setQueriesHitTriggers(bool hit);
  // Margin of boxes and other convex shapes (m); applies to shapes built later.
  float collisionMargin() const;
  void setCollisionMargin(float metres);

  // Takes in transforms moved by game code since the last step now (the step
  // does it anyway); for a query that must see a move made this frame.
  void syncTransforms();

  struct Stats {
    int staticColliders = 0;       // colliders without a body
    int bodies = 0;                // rigid bodies in the world
    int awakeBodies = 0;           // dynamic bodies being simulated
    int triggerOverlaps = 0;       // trigger pairs overlapping after the last step
    int contacts = 0;              // collision pairs touching after the last step
    int steps = 0;                 // fixed steps taken
    double stepSeconds = 0;        // the last fixedStep, all of it
    double simulationSeconds = 0;  // of which inside the simulation library's own step
  };
  Stats stats() const;

  // Engine side: the colliders and bodies themselves call these.
  void add(Collider& c);
  void remove(Collider& c);
  void changed(Collider& c);
  void add(RigidBody& b);
  void remove(RigidBody& b);
  void changed(RigidBody& b);

  WorldImpl& impl() { return *mImpl; }
  const WorldImpl& impl() const { return *mImpl; }

 private:
  std::unique_ptr<WorldImpl> mImpl;
};

}  // namespace engine::physics
