/*
 * Brings any stored objective number into the table's range: 10 plays 9, while 11 or -3 plays 0.
 */
#include "game/level/objective_table.hpp"

#include <cstddef>

namespace game {

int objectiveToPlay(int32_t stored) {
  if (stored == kObjectiveCount) return kObjectiveCount - 1;
  return stored >= 0 && stored < kObjectiveCount ? stored : 0;
}

const ObjectiveRules& objectiveRules(int32_t stored) {
  return kObjectiveRules[static_cast<size_t>(objectiveToPlay(stored))];
}

}  // namespace game
