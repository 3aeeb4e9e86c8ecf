// NavAgent: moves its object over the scene's navigation mesh toward a
// destination — the clown patrolling, chasing, searching. Steering, path
// upkeep and the spacing of agents come from the navigation library's crowd;
// this component adds what the game needs on top: stopping distance with
// braking, turning toward the motion at `angularSpeed`, snapping to the mesh
// when enabled or moved by code, and stuck detection with a fresh plan.
//
// The agent owns its object's position while it is active and enabled: each
// step it writes the position (the mesh surface + baseOffset) and, while
// moving, turns the object about the world's up axis. Code may still move the
// object: a small move is followed along the mesh; a jump (or a disabled,
// moved, enabled agent) snaps to the mesh at the new place and plans again.
//
// Stuck: when the agent, free to move and not near its end, makes less than
// a tenth of the progress its speed and acceleration allow along its path
// over 1.5 s (its own net motion toward the next corner; turning round for a
// destination behind it does not count), isStuck() turns true, stuckCount()
// counts it and the agent plans afresh from where it stands.
//
// Threading: main thread only.
#pragma once

#include <array>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/nav_types.hpp"

namespace engine::nav {

class NavWorld;

class NavAgent : public Component {
 public:
  // Scene data, read at every step (change them at any time) ---------------
  float speed = 3.5f;           // top speed, m/s
  float acceleration = 8.0f;    // m/s², speeding up and braking
  float angularSpeed = 120.0f;  // degrees per second of turning toward the motion
  float stoppingDistance = 0;   // the agent stops just inside this distance (along the path)
  bool autoBraking = true;      // brake to come to rest there (else run, then stop dead)
  bool isStopped = false;       // brakes to a standstill and holds; the path is kept
  float radius = 0.5f;          // for spacing from other agents (walls: the bake's agentRadius)
  float height = 2.0f;
  float baseOffset = 0;  // the object's origin stands this high above the mesh

  // Orders. An agent that is disabled or inactive ignores them and answers false.
  // Plans a path to the point of the mesh nearest `target` (within 2 m
  // sideways, 4 m up or down); false, with a log line, if there is none.
  bool setDestination(const Vec3& target);
  // Forgets the destination; the agent brakes to a stop.
  void resetPath();
  // Moves the object to the mesh at `position` at once, keeping the destination.
  bool warp(const Vec3& position);

  // State --------------------------------------------------------------------
  // The destination on the mesh; with none, the agent's own position.
  Vec3 destination() const;
  bool hasPath() const { return mHasDestination; }
  // The path to the latest destination is still being worked out.
  bool pathPending() const { return mHasDestination && mPending; }
  // Complete or Partial (the destination cannot be reached: the path ends at
  // the nearest reachable point); NoMesh etc. without a path.
  PathStatus pathStatus() const { return mStatus; }
  // Along the path from the agent to its end; 0 without a path. While the path
  // is pending, the straight distance to the destination.
  float remainingDistance() const;
  Vec3 velocity() const { return mVelocity; }
  // Placed on the mesh (false without a mesh, or when the object is far from it).
  bool isOnNavMesh() const { return mCrowdIndex >= 0; }
  bool isStuck() const { return mStuck; }
  int stuckCount() const { return mStuckCount; }
  // The path ahead: the agent's position, each turn, the end (empty without a path).
  const std::vector<Vec3>& corners() const { return mCorners; }

  void onEnable() override;
  void onDisable() override;

  static void bind(ClassBuilder<NavAgent>& b);

 private:
  friend class NavWorld;
  static constexpr int kStuckBuckets = 6;  // 6 x 0.25 s = the 1.5 s window

  NavWorld* mWorld = nullptr;  // while attached
  int mCrowdIndex = -1;        // slot in the world's crowd while placed
  bool mHasDestination = false;
  bool mPending = false;    // a plan was asked for and is not final yet
  bool mNeedsPlan = false;  // a destination waits for the agent to be placed
  Vec3 mDestination{0};     // on the mesh
  PathStatus mStatus = PathStatus::NoMesh;
  std::vector<Vec3> mCorners;
  float mRemaining = 0;
  float mSpeedCap = 0;  // this step's top speed (braking, stopped)
  Vec3 mVelocity{0};
  Vec3 mWritten{0};  // where the agent last put its object
  bool mPlaceLogged = false;
  bool mDestinationRefused = false;
  Vec3 mLastPlaceTry{0};

  // Stuck detection: expected and made progress per quarter second.
  std::array<float, kStuckBuckets> mExpected{}, mProgress{};
  int mBucket = 0, mBucketsFilled = 0;
  float mBucketTime = 0;
  Vec3 mLastPos{0};      // on the mesh, at the end of the last step
  Vec2 mLastHeading{0};  // toward the next corner then (x, z)
  bool mHasLastStep = false;
  float mSlid = 0;  // how far the destination slid since its last plan
  bool mStuck = false;
  int mStuckCount = 0;
  void resetStuckWindow();
};

}  // namespace engine::nav
