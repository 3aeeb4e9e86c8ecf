// CaptionsLine: what the player would hear, written out for players who
// cannot hear the game — the loudest sounds of the moment with the side they
// come from ("[footsteps] behind"), on a Text, while captions are on in the
// settings.
#pragma once

#include "engine/core/core.hpp"

namespace game {

class CaptionsLine : public engine::Behaviour {
 public:
  int lines = 2;  // captions shown at once

  void update() override;

  static void bind(engine::ClassBuilder<CaptionsLine>& b);
};

}  // namespace game
