// footStepInstantiator: the footsteps guide. On request it finds the marked
// target (the object carrying a footStepTarget), asks the navigation mesh for
// the way there from its own place (the scene puts it on the player) and lays
// a trail of footprints along it: left and right in turn, about a step apart,
// the last print of each stretch on its corner. A new trail replaces the
// last one. One per game scene; the level controller reaches it through
// `instance`.
#pragma once

#include <vector>

#include "engine/core/core.hpp"
#include "engine/nav/nav_types.hpp"

namespace game {

class footStepInstantiator : public engine::Behaviour {
 public:
  using Object = engine::Ref<engine::SceneObject>;

  // The live instantiator (empty once its scene has gone).
  static engine::Ref<footStepInstantiator> instance;

  Object target;  // kept until a lay finds another marker
  engine::nav::NavPath path;
  Object step1, step2;  // footprint templates: left, right
  std::vector<engine::Vec3> points;
  float stepSize = 0.7f;
  engine::Vec3 startPosition{0};
  std::vector<Object> footsteps;  // laid since the last reset
  bool instantiated = false;
  std::vector<Object> footstepTargets;
  Object block;        // shown for a moment at objective number 3
  Object trailParent;  // where the prints are put (empty: scene roots)

  void start() override;
  void update() override;
  void onDestroy() override;

  void instantiate();
  void destroyFootsteps();
  void destroyOnTrigger(int i);
  engine::Routine disableBlock();

  // The prints of the trail laid last, still in the scene.
  std::vector<engine::SceneObject*> trail() const;

  static void bind(engine::ClassBuilder<footStepInstantiator>& b);

 private:
  void clearTrail();
  void layStretch(const engine::Vec3& corner, int& k);
  void placePrint(const engine::SceneObject& templ, const engine::Vec3& at,
                  const engine::Quat& turn, const engine::Vec3& corner, int k);

  std::vector<Object> mTrail;  // every print of the last lay, kept past resets
};

}  // namespace game
