// buttonInputs: the object whose methods the on-screen action buttons call;
// it forwards them to the scene's player controller. It also maps the
// desktop's keys and gamepad buttons onto the same calls: holding "sprint"
// (Shift, the left shoulder) sprints while held, "pause" (Escape, P, Start)
// pauses and resumes, "interact" (E, A), "drop" (Q, B) and "hide" (F, X)
// press the interact, drop and hide (or leave) buttons when they are shown.
#pragma once

#include "engine/core/core.hpp"

namespace game {

class c;

class buttonInputs : public engine::Behaviour {
 public:
  void start() override;
  void update() override;
  void sprint();
  void interact();
  void drop();
  static void bind(engine::ClassBuilder<buttonInputs>& b);

 private:
  engine::Ref<c> C;
};

}  // namespace game
