// aiBehaviour: the clown. One object carries it with a navigation agent, an
// animation controller and its sources. Its state is what the level and the
// player's sequences set (standing idle at set-up, patrol when play begins,
// alert at the end sequence); the reset after a second chance sends it back
// to patrol away from the player.
#pragma once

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
}

namespace game {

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
  std::vector<engine::AssetRef<engine::audio::AudioClip>> steps;
  bool playing = false;
  bool backToPatrol = false;
  engine::Ref<engine::audio::AudioSource> footSteps;
  std::vector<engine::Ref<engine::SceneObject>> waypointCheckPos;  // zone check points 0, 1, 2
  engine::Ref<engine::ui::Image> threatLevel;
  engine::Ref<engine::SceneObject> playerCamera, cinematicCamera, gameplayPanel;

  void awake() override;
  void start() override;

  // Back to patrol, whatever the clown was doing (a scheduled call).
  void startPatrol();
  // The player bought a second chance: stop yelling, go to the far waypoint
  // of the current pair and patrol again 2 s later.
  void onSecondChance();

  int indexMin() const { return mIndexMin; }
  int indexMax() const { return mIndexMax; }
  int index() const { return mIndex; }

  static void bind(engine::ClassBuilder<aiBehaviour>& b);

 private:
  engine::SceneObject* waypoint(int i) const;
  int mIndex = 0;
  int mIndexMin = 0, mIndexMax = 1;
};

// Puts the clown at `position` at once: with its agent working, onto the
// navigation mesh there (NavAgent::warp, the destination kept); else just
// there (a disabled agent snaps to the mesh when enabled again).
void placeClown(engine::SceneObject& clown, const engine::Vec3& position);

}  // namespace game
