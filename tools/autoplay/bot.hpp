// The autoplay bot: plays the game with the inputs a player has — taps on
// buttons, a finger on the joystick, a finger dragging the look field — and
// nothing else. It never moves the player or changes game state directly, so
// what it reaches a player can reach.
//
// From the menu it taps its way into the game; in the game it taps the
// objective panel's Play, then walks the objective's road (roads.hpp) step by
// step: it picks a place to stand by the step's target (the shortest walk to
// a spot on the mesh within reach of it), walks there (walker.hpp), turns its
// eyes onto the target, and taps the button the look-ahead offers, until the
// step is seen done. Around the clown it plays wary (bot_evade.cpp): out of
// its sight and earshot, still while its patrol passes, hiding or running
// when chased. The run ends cleared, caught, blocked (with the reason) or out
// of time; each step and the outcome go to the log.
//
// Threading: main thread, after each frame (its inputs land in the next one).
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "tools/autoplay/roads.hpp"
#include "tools/autoplay/walker.hpp"

namespace engine {
class Runtime;
class Scene;
class SceneObject;
}  // namespace engine

namespace engine::ui {
class Button;
}

namespace tools {

struct ClownView;
struct Escape;

// The first interactable button at or under `root`, depth first; none when hidden.
engine::ui::Button* firstButtonUnder(engine::SceneObject* root);

// How far the road has come: the step, what is being done about it, and how
// long that has taken. `failure` says why the road cannot go on.
struct RoadProgress {
  enum class Phase {
    Choose,  // pick the next place to stand by the target
    Going,   // walking there
    Acting,  // standing there: aiming and tapping
    Ending,  // the road is walked: waiting for the level to clear
  };
  size_t step = 0;
  Phase phase = Phase::Choose;
  std::vector<engine::Vec3> stands;  // places to try, best first
  size_t stand = 0;                  // the one being tried
  int taps = 0;
  double phaseTime = 0, stepTime = 0;
  engine::Ref<engine::SceneObject> target;
  engine::Quat targetTurn{1, 0, 0, 0};  // its rotation when the step began
  std::string failure;
};

class Bot {
 public:
  enum class Outcome { Running, Cleared, Caught, Blocked, TimedOut };

  struct Config {
    double timeLimit = 300;  // seconds of game time in the level
    double stepLimit = 100;  // seconds for one step
    double endLimit = 12;    // seconds for the level to clear once the road is walked
    // Plays around the clown (bot_evade.cpp): keeps out of its sight and
    // earshot, hides when it hunts, waits for its patrol to pass. Off, the
    // bot walks its road whatever the clown does.
    bool wary = true;
  };

  explicit Bot(Config config) : mConfig(config) {}
  Bot() : Bot(Config{}) {}

  // Looks at the frame that just ran and posts the next frame's input.
  void afterFrame(engine::Runtime& rt);

  Outcome outcome() const { return mOutcome; }
  bool finished() const { return mOutcome != Outcome::Running; }
  // 0 cleared; 3 blocked or out of time; 4 caught.
  int exitCode() const;
  const std::vector<engine::Vec3>& walked() const { return mWalked; }
  float distanceWalked() const { return mDistance; }
  bool playing() const { return mPlaying; }
  int objective() const { return mObjective; }
  const RoadProgress& progress() const { return mRoad; }
  // Why the run ended short of clearing (empty when cleared or running).
  const std::string& reason() const { return mReason; }
  static const char* name(Outcome o);

 private:
  void inMenu(engine::Scene& scene);
  bool pastTheAds(engine::Runtime& rt);
  void inLevel(engine::Runtime& rt, engine::Scene& scene);
  void startLevel(engine::Scene& scene);
  // The road's current step, one frame of it.
  void doStep(engine::Scene& scene, const RoadStep& step, float dt);
  void choose(engine::Scene& scene, const RoadStep& step);
  void act(engine::Scene& scene, const RoadStep& step);
  bool stepDone(engine::Scene& scene, const RoadStep& step) const;
  void nextStep(const RoadStep& step);
  void nextStand(const std::string& why);
  void block(const std::string& why);
  void tap(engine::SceneObject* o);
  void finish(Outcome o, const std::string& why);

  // Around the clown (bot_evade.cpp): true when evading takes this frame.
  enum class Evasion { None, Holding, Daring, Fleeing, Hiding, Hidden, Leaving };
  bool evade(engine::Scene& scene, float dt);
  bool avoid(engine::Scene& scene, const ClownView& clown, RoadStep::Kind kind, float dt);
  bool flee(engine::Scene& scene, const ClownView& clown, float dt);
  Escape runForTheEnd(engine::Scene& scene, const ClownView& clown, const engine::Vec3& at) const;
  void startFleeing(const std::string& why);
  void startHiding(engine::SceneObject& place, const std::string& why);
  bool stayHidden(engine::Scene& scene, const ClownView& clown, float dt);
  bool safeToGo(engine::Scene& scene, const ClownView& clown, const engine::Vec3& out) const;
  std::vector<engine::Vec3> routeTo(engine::Scene& scene, const engine::Vec3& from) const;
  void keepRoad();
  void resumeRoad();
  void setSprint(engine::Scene& scene, bool on);
  void logClown(engine::Scene& scene, const ClownView& clown);

  engine::Runtime* mRt = nullptr;
  Config mConfig;
  Outcome mOutcome = Outcome::Running;
  int mWaitFrames = 0;  // frames left before the next tap
  int mPendingUp = -1;  // finger to lift in the next frame (a tap)
  engine::Vec2 mTapAt{0};

  bool mPlaying = false;
  double mLevelTime = 0;
  int mObjective = -1;
  const std::vector<RoadStep>* mSteps = nullptr;
  RoadProgress mRoad;
  Walker mWalker;
  std::string mReason;
  std::vector<engine::Vec3> mWalked;
  float mDistance = 0;

  // The evasion: a detour of its own steps (hide, leave) in place of the
  // road's, which resumes afterwards from where it was.
  Evasion mEvasion = Evasion::None;
  int mClownState = -1;  // as last seen, for the log
  engine::Vec3 mClownStill{0};
  double mClownStillFor = 0;
  double mSinceLeft = 1e9;  // seconds since the bot last came out of hiding
  double mEvasionTime = 0;
  std::vector<RoadStep> mDetour;
  std::string mHideName;
  RoadProgress mSavedRoad;
  const std::vector<RoadStep>* mSavedSteps = nullptr;
};

}  // namespace tools
