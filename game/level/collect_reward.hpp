// collectReward: the end of the cleared screen's collect animation (an
// animation event calls collect) hands the rewards over to the balances.
#pragma once

#include "engine/core/core.hpp"

namespace game {

class collectReward : public engine::Behaviour {
 public:
  void collect();
  static void bind(engine::ClassBuilder<collectReward>& b);
};

}  // namespace game
