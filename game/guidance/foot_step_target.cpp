#include "game/guidance/foot_step_target.hpp"

#include "game/guidance/emission_control.hpp"
#include "game/guidance/foot_step_instantiator.hpp"

namespace game {

void footStepTarget::onDestroy() {
  // The registered guide, when its scene still holds it (a scene being torn
  // down may already have ended it: the handle then reads empty).
  if (footStepInstantiator* guide = footStepInstantiator::instance.get())
    if (&guide->scene() == &scene()) guide->destroyFootsteps();
}

void footStepTarget::bind(engine::ClassBuilder<footStepTarget>& b) {
  b.field("index", &footStepTarget::index);
}
GH_REGISTER_COMPONENT(footStepTarget);

void mark(engine::SceneObject& object) {
  // Marked again (a lay took the marker, a later step marks it anew): one glow.
  if (!object.getComponent<footStepTarget>()) object.addComponent<footStepTarget>();
  if (!object.getComponent<emissionControl>()) object.addComponent<emissionControl>();
}

}  // namespace game
