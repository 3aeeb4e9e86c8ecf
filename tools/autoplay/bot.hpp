// The autoplay bot: plays the game with the inputs a player has — taps on
// buttons, a finger on the joystick, a finger dragging the look field — and
// nothing else. It never moves the player or changes game state directly, so
// what it reaches a player can reach.
//
// From the menu it taps its way into the game; in the game it taps the
// objective panel's Play, then walks the objective's road step by step
// (fetch an item, use it on an obstacle, reach the way out) along paths on
// the navigation mesh. When the road cannot go on it says why and tours the
// building along the clown's waypoints instead, so a run always shows how far
// the level can be walked. It reports each step and the outcome in the log.
//
// Threading: main thread, after each frame (its inputs land in the next one).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "game/level/objective_table.hpp"

namespace engine {
class Runtime;
class Scene;
class SceneObject;
}  // namespace engine

namespace engine::ui {
class Button;
}

namespace tools {

// The first interactable button at or under `root`, depth first; none when hidden.
engine::ui::Button* firstButtonUnder(engine::SceneObject* root);

class Bot {
 public:
  enum class Outcome { Running, Cleared, Caught, Blocked, TimedOut };

  struct Config {
    double timeLimit = 300;  // seconds of game time in the level
    bool tourWhenBlocked = true;
  };

  explicit Bot(Config config);
  Bot() : Bot(Config{}) {}

  // Looks at the frame that just ran and posts the next frame's input.
  void afterFrame(engine::Runtime& rt);

  Outcome outcome() const { return mOutcome; }
  bool finished() const { return mOutcome != Outcome::Running; }
  // 0 cleared; 3 blocked or out of time; 4 caught.
  int exitCode() const;
  const std::vector<engine::Vec3>& walked() const { return mWalked; }
  float distanceWalked() const { return mDistance; }
  int waypointsReached() const { return mToured; }
  bool playing() const { return mPlaying; }
  bool touring() const { return mTouring; }
  // Why the run ended short of clearing (empty when cleared or running).
  const std::string& reason() const { return mReason; }
  static const char* name(Outcome o);

 private:
  struct Step {
    enum class Kind { Pick, Use, Hide, Reach } kind;
    const char* target;  // an object's name or path
  };
  // Each objective's road, by objective number.
  using Road = std::vector<Step>;
  static const std::array<Road, game::kObjectiveCount>& roads();
  struct Goal {
    engine::Vec3 point{0};                // where to stand
    engine::SceneObject* look = nullptr;  // what to face there (may be none)
    std::string label;
  };

  void inMenu(engine::Scene& scene);
  bool pastTheAds(engine::Runtime& rt);
  void inLevel(engine::Runtime& rt, engine::Scene& scene);
  void startRoad();
  bool nextGoal(engine::Scene& scene);
  void block(const std::string& why);
  // Walks toward the current goal; true once standing there (and facing it).
  bool walk(engine::Scene& scene, float dt);
  bool planPath(engine::Scene& scene);
  void steer(float yawError, float pitchError, float dt, bool moving, engine::Vec2 moveLocal);
  void tap(engine::SceneObject* o);
  void releaseFingers();
  void finish(Outcome o, const std::string& why);

  engine::Runtime* mRt = nullptr;
  Config mConfig;
  Outcome mOutcome = Outcome::Running;
  int mFrame = 0;
  int mWaitFrames = 0;  // frames left before the next tap
  int mPendingUp = -1;  // finger to lift in the next frame (a tap)
  engine::Vec2 mTapAt{0};

  // The level.
  bool mPlaying = false;
  double mLevelTime = 0;
  int mObjective = -1;
  const Road* mRoad = nullptr;
  size_t mStep = 0;
  bool mTouring = false;
  size_t mTourIndex = 0;
  int mToured = 0;
  Goal mGoal;
  bool mHaveGoal = false;
  double mGoalTime = 0;
  int mActTries = 0;
  double mActWait = 0;
  bool mCarryingBefore = false;
  double mEndWait = 0;
  std::string mBlockedWhy, mReason;

  // The walk.
  std::vector<engine::Vec3> mCorners;
  size_t mCorner = 0;
  float mPathLength = 0;
  double mReplanIn = 0;
  engine::Vec3 mLastProgressPos{0};
  double mStuckFor = 0;
  int mReplans = 0;
  engine::Vec3 mStuckAt{0};
  std::vector<engine::Vec3> mWalked;
  float mDistance = 0;

  // Fingers: the joystick (1) and the look field (2), and where they are.
  bool mStickDown = false, mLookDown = false;
  engine::Vec2 mStickBase{0}, mLookAt{0}, mLookHome{0};
  float mStickRadius = 100;
};

}  // namespace tools
