// buttonInputs: the object whose methods the on-screen action buttons call;
// it forwards them to the scene's player controller.
#pragma once

#include "engine/core/core.hpp"

namespace game {

class c;

class buttonInputs : public engine::Behaviour {
 public:
  void start() override;
  void sprint();
  static void bind(engine::ClassBuilder<buttonInputs>& b);

 private:
  engine::Ref<c> C;
};

}  // namespace game
