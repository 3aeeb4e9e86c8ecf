// Walker: takes the player somewhere with the player's own controls — a
// finger resting on the joystick and pushed the way to go, a second finger
// dragging the look field to turn and tilt — along a path on the navigation
// mesh. It follows the path's corners, plans again every few seconds and
// whenever the body stops getting anywhere, and says where it is in one of
// three states: Walking, Arrived, Stuck (no progress after its re-plans).
// Standing, it can turn the eyes onto a point (to use what is there).
//
// It only reads the scene and posts input: it never moves the player itself.
// Threading: main thread, after each frame (its input lands in the next one).
#pragma once

#include <vector>

#include "engine/core/math.hpp"

namespace engine {
class Runtime;
class Scene;
}  // namespace engine

namespace tools {

class Walker {
 public:
  enum class State { Idle, Walking, Arrived, Stuck };

  struct Config {
    float arriveDistance = 0.25f;  // metres on the floor plane
    float cornerDistance = 0.35f;
    double replanEvery = 2.0;  // seconds
    double stuckWindow = 1.5;  // seconds without 0.3 m of progress before planning again
    int maxReplans = 5;        // in a row without progress, then Stuck
  };

  Walker() : Walker(Config{}) {}
  explicit Walker(Config config) : mConfig(config) {}

  // Sets out for `goal` (a point of the mesh); false when no path leads there.
  bool walkTo(engine::Scene& scene, const engine::Vec3& goal);
  // Stops walking; the fingers stay where they are until release().
  void halt();
  // Turns the eyes onto `point` once arrived (or now, while standing).
  void lookAt(const engine::Vec3& point);
  void lookAhead();  // level eyes again

  // One frame: reads where the body is and posts the fingers' next moves.
  State update(engine::Runtime& rt, engine::Scene& scene, float dt);
  // Lifts both fingers (leaving the level, a hiding place, the end).
  void release(engine::Runtime& rt);

  State state() const { return mState; }
  // Facing the point of lookAt() within these errors (degrees).
  bool aimed(float yawDegrees = 2.5f, float pitchDegrees = 2.0f) const;
  float pathLength() const { return mPathLength; }
  const std::vector<engine::Vec3>& corners() const { return mCorners; }
  int replans() const { return mReplans; }
  const engine::Vec3& stuckAt() const { return mStuckAt; }
  const engine::Vec3& goal() const { return mGoal; }

 private:
  bool plan(engine::Scene& scene);
  void steer(engine::Runtime& rt, engine::Scene& scene, float yawError, float pitchError, float dt,
             engine::Vec2 move);

  Config mConfig;
  State mState = State::Idle;
  engine::Vec3 mGoal{0};
  std::vector<engine::Vec3> mCorners;
  size_t mCorner = 0;
  float mPathLength = 0;
  double mReplanIn = 0;
  engine::Vec3 mLastProgress{0};
  double mSinceProgress = 0;
  int mReplans = 0;
  engine::Vec3 mStuckAt{0};
  bool mLooking = false;
  engine::Vec3 mLookAt{0};
  float mYawError = 0, mPitchError = 0;

  // Fingers: the joystick (1) and the look field (2), and where they are.
  bool mStickDown = false, mLookDown = false;
  engine::Vec2 mStickBase{0}, mLookFinger{0}, mLookHome{0};
};

}  // namespace tools
