/*
 * Passes the collect call on to the gameplay component that find returns, or does nothing when
 * there is none.
 */
#include "game/level/collect_reward.hpp"

#include "game/level/gameplay.hpp"

namespace game {

void collectReward::collect() {
  if (gameplay* level = find<gameplay>()) level->collect();
}

void collectReward::bind(engine::ClassBuilder<collectReward>& b) {
  b.method("collect", &collectReward::collect);
}
GH_REGISTER_COMPONENT(collectReward);

}  // namespace game
