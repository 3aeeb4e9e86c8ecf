#include "game/guidance/foot_step_target.hpp"

#include "game/guidance/emission_control.hpp"

namespace game {

void footStepTarget::bind(engine::ClassBuilder<footStepTarget>& b) {
  b.field("index", &footStepTarget::index);
}
GH_REGISTER_COMPONENT(footStepTarget);

void mark(engine::SceneObject& object) {
  object.addComponent<footStepTarget>();
  object.addComponent<emissionControl>();
}

}  // namespace game
