/*
 * Runs a trigger volume's reaction once for each time the player walks in. Colliders are counted
 * per object in mInside: the first one in calls react(), which branches on objectvieNo, and the
 * entry goes when the last one leaves, so walking in again reacts again. Kind 1 finishes later,
 * through Cleared1.
 */
#include "game/level/objective.hpp"

#include "engine/physics/collider.hpp"
#include "engine/ui/button.hpp"
#include "game/guidance/foot_step_target.hpp"
#include "game/level/gameplay.hpp"
#include "game/level/objective_steps.hpp"
#include "game/level/objective_table.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

void objective::start() {
  bool trigger = false;
  for (auto* collider : object().getComponents<physics::Collider>())
    trigger = trigger || collider->isTrigger();
  if (!trigger)
    warnf("{}: an objective trigger without a trigger collider never reacts", object().path());
  if ((objectvieNo == 0 || objectvieNo == 2) && !nextObj)
    warnf("{}: a kind {} trigger needs nextObj; it will only be entered", object().path(),
          objectvieNo);
}

void objective::onTriggerEnter(physics::Collider& other) {
  if (!other.object().compareTag("Player")) return;
  const Object who(other.object());
  for (auto& [o, count] : mInside)
    if (o == who) {
      // The first collider in sets the count to 1 and reacts; the second only raises it to 2.
      // Leaving lowers it to 1, then to 0, and the entry is erased.
      ++count;
      return;
    }
  mInside.emplace_back(who, 1);
  react();
}

void objective::onTriggerExit(physics::Collider& other) {
  const Object who(other.object());
  // No tag test is needed, since only player objects are ever added. The count drops only for the
  // matching entry, and returning right after the erase keeps the shifted index from being used.
  for (size_t i = 0; i < mInside.size(); ++i)
    if (mInside[i].first == who && --mInside[i].second <= 0) {
      mInside.erase(mInside.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void objective::react() {
  gameplay* level = find<gameplay>();
  switch (objectvieNo) {
    case 0:
      if (level && objectiveRules(level->level).triggerMarksNext)
        if (SceneObject* next = nextObj.get()) mark(*next);
      setActive(nextObj, true);
      break;
    case 1:
      log("Gameerrr");
      playerDisable = completionFreeze(*this, partical);
      // Invoked by name, so the string has to match the method name registered in bind().
      invoke("Cleared1", 2.5);
      break;
    case 2:
      if (SceneObject* next = nextObj.get()) {
        next->setTag("interactable");
        mark(*next);
      }
      break;
    case 3:
      if (level) {
        showLevelHint(*level, "Go straight till you reach the front gate", kHintYellow, 0);
        if (level->footStepBtn) level->footStepBtn->interactable = true;
      }
      markQuestObject(*this, 3);
      footStepArray = footprintCleanUp(*this);
      destroy(object());
      break;
    default: break;
  }
}

void objective::Cleared1() {
  log("Fazool Game");
  if (gameplay* level = find<gameplay>()) level->cleared();
}

void objective::bind(ClassBuilder<objective>& b) {
  b.field("nextObj", &objective::nextObj)
      .field("footStepBtn", &objective::footStepBtn)
      .field("objectvieNo", &objective::objectvieNo)
      .field("partical", &objective::partical);
  b.method("Cleared1", &objective::Cleared1);
}
GH_REGISTER_COMPONENT(objective);

}  // namespace game
