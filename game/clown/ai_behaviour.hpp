// aiBehaviour: the clown. One object carries it with a navigation agent, an
// animation controller, a collider and its sources. It walks the two
// waypoints of a patrol pair, follows the player's zone from pair to pair,
// looks (a ray from its eyes inside a cone) and listens (footsteps nearby on
// its own storey), raises the alarm with a short cinematic, chases, yells
// when it has caught the player, searches where a noise was made, is stunned
// by a thrown object and gives up when the player hides (50 diamonds).
//
// Spread over several files by concern: ai_behaviour.cpp (start-up, the
// frame tick, registration), ai_patrol.cpp (idle, patrol, the pair choice,
// footsteps, doors), ai_perception.cpp (sight, hearing, the alarm),
// ai_chase.cpp (chase, catch, search, stun, the return to patrol, the second
// chance), ai_debug.cpp (the F3 overlay).
#pragma once

#include <string>
#include <vector>

#include "engine/core/core.hpp"

namespace engine::nav {
class NavAgent;
}
namespace engine::anim {
class Animator;
}
namespace engine::audio {
class AudioSource;
class AudioClip;
}  // namespace engine::audio
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace game {

class c;

class aiBehaviour : public engine::Behaviour {
 public:
  enum State : int32_t {
    standingIdle = 0,
    Patrol = 1,
    Alert = 2,
    Yelling = 3,
    stunned = 4,
    searching = 5
  };
  enum aiType : int32_t { Clown = 0 };

  // What one perception check found (the F3 overlay and tests read it).
  struct Perception {
    double time = -1;                // game time of the check; -1 before the first
    float distance = 0;              // clown to player (m)
    float angle = 0;                 // degrees between the clown's forward and the player
    float heightDifference = 0;      // player above (+) or below (-) the clown (m)
    bool hiding = false;             // the player was hidden: nothing else was tested
    bool inRange = false;            // inside visualRange
    bool rayHitPlayer = false;       // the eye ray reached the player first
    bool seen = false;               // ... inside the cone: the alarm
    bool heard = false;              // footsteps inside audioRange on the clown's storey
    engine::Vec3 eye{0}, rayEnd{0};  // the ray, from the eyes to what it hit
    std::string blockedBy;           // the object the ray hit instead of the player
  };

  State state = standingIdle;
  State previousState = standingIdle;
  aiType type = Clown;
  engine::Ref<engine::nav::NavAgent> Nav;
  std::vector<engine::Ref<engine::SceneObject>>
      wayp;  // at least 8: patrol pairs (0,1) (2,3) (4,5) (6,7)
  std::vector<engine::Ref<engine::SceneObject>> patrolPoints;
  engine::Ref<engine::SceneObject> player;
  engine::Ref<engine::anim::Animator> animator;
  float visualRange = 20;
  float audioRange = 8;
  float detectionDelay = 0.5f;
  bool detect = false;
  bool stunnedB = false;
  engine::Vec3 searchPosition{0};
  engine::Ref<engine::SceneObject> light;
  engine::Ref<engine::audio::AudioSource> music;
  engine::AssetRef<engine::audio::AudioClip> clip2, punchClip, clip1;
  std::vector<engine::AssetRef<engine::audio::AudioClip>> steps;  // 0 walking, 2 running
  bool playing = false;
  bool backToPatrol = false;
  engine::Ref<engine::audio::AudioSource> footSteps;
  std::vector<engine::Ref<engine::SceneObject>> waypointCheckPos;  // zone check points 0, 1, 2
  engine::Ref<engine::ui::Image> threatLevel;
  engine::Ref<engine::SceneObject> playerCamera, cinematicCamera, gameplayPanel;
  // The clown's voice: a laugh when it raises the alarm or hears a noise, a
  // yell when it has caught the player.
  engine::Ref<engine::audio::AudioSource> voice;
  engine::AssetRef<engine::audio::AudioClip> laughClip, yellClip;
  // The F3 overlay's line of text (state, ranges, the last check).
  engine::Ref<engine::ui::Text> debugText;

  void awake() override;
  void start() override;
  void update() override;
  void onTriggerEnter(engine::physics::Collider& other) override;
  void onCollisionEnter(const engine::physics::Collision& collision) override;

  // Timed routines, started by name.
  engine::Routine delayDetect();
  engine::Routine becomeAlert();
  engine::Routine checkWaypoint();
  engine::Routine startSearch2(engine::Vec3 position);
  engine::Routine stun();

  // One footstep; schedules the next by the name "playStepSfx".
  void playStepSfx();
  // Sends the clown, after a 4-second cinematic, to search `position`
  // (noises, broken glass). Ignored while it chases.
  void startSearch(const engine::Vec3& position);
  // Back to patrol (a scheduled call).
  void startPatrol();
  // The punch sound; the catch animation calls it.
  void punch();
  // The player bought a second chance: stop yelling, go to the far waypoint
  // of the current pair and patrol again 2 s later.
  void onSecondChance();

  // Read by tests and tools.
  int indexMin() const { return mIndexMin; }
  int indexMax() const { return mIndexMax; }
  int index() const { return mIndex; }
  const Perception& lastPerception() const { return mLast; }
  bool cinematicRunning() const;
  // Times the navigation agent found itself stuck and planned again.
  int stuckEvents() const;

  static void bind(engine::ClassBuilder<aiBehaviour>& b);

 private:
  // Frame-tick steps and state work.
  void threatMeter();
  void footstepChain();
  void stateWork();
  void idleWork();
  void patrolWork();
  void alertWork();
  void yellingWork();
  void searchingWork();
  void stunnedWork();
  void enteredState(State from);

  // Patrol.
  void checkWaypoints();
  void choosePair();
  void walkTo(int waypointIndex);
  engine::SceneObject* waypoint(int i) const;
  void watchUnreachable();

  // Perception and the alarm.
  void perceive();
  bool playerCrouched() const;
  void raiseAlarm();
  void showCinematic(bool on);

  // Sets the state the way the state machine's operations do; while a stun
  // holds the clown, the stun ends in that state instead.
  void enter(State s, State previous);
  // Forgets a return to patrol that is still pending (a new chase or search).
  void cancelReturn();
  void giveUp(double patrolDelay, bool reward);
  bool arrived() const;
  void setMusic(const engine::AssetRef<engine::audio::AudioClip>& clip, bool play);
  void say(const engine::AssetRef<engine::audio::AudioClip>& clip);
  float agentSpeed() const;

  void drawDebug();

  c* playerController() const;
  engine::Vec3 playerPosition() const;

  int mIndex = 0;
  int mIndexMin = 0, mIndexMax = 1;
  bool mCanPatrol = true;             // the scene gave it its 8 waypoints
  std::vector<bool> mWaypointOnMesh;  // by waypoint index
  engine::Ref<c> mPlayerC;
  Perception mLast;
  State mTickState = standingIdle;  // the state the last frame tick ended in
  engine::RoutineId mAlarm, mSearch;
  engine::Vec3 mSearchTarget{0};  // the newest noise while the search cinematic runs
  bool mUnreachableWarned = false;
  bool mRetook = false;  // the patrol took up its target after losing its path
  bool mNoControlsLogged = false;
  int mStuckBefore = 0;  // the agent's count when this clown took it over
};

// Puts the clown at `position` at once: with its agent working, onto the
// navigation mesh there (NavAgent::warp, the destination kept); else just
// there (a disabled agent snaps to the mesh when enabled again).
void placeClown(engine::SceneObject& clown, const engine::Vec3& position);

}  // namespace game
