// destroy: an object that removes itself when an animation calls destroyObj
// at its end (a one-shot effect).
#pragma once

#include "engine/core/core.hpp"

namespace game {

class destroy : public engine::Behaviour {
 public:
  void destroyObj();
  static void bind(engine::ClassBuilder<destroy>& b);
};

}  // namespace game
