// animText: plays its text's entrance each time the text is shown, by
// setting the trigger "play" on the animator of its object.
#pragma once

#include "engine/core/core.hpp"

namespace game {

class animText : public engine::Behaviour {
 public:
  void onEnable() override;
  static void bind(engine::ClassBuilder<animText>& b);
};

}  // namespace game
