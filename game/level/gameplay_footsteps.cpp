// gameplay: the buttons of the footsteps guide — the free guide, the second
// guide of objective number 3, the offer to lay the guide for a rewarded
// ad — and the guide's countdown.
#include "engine/core/log.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/guidance/foot_step_instantiator.hpp"
#include "game/level/gameplay.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

// The button is switched off even when the level has no guide. start() makes it usable again, so
// it serves once per scene load unless something else enables it.
void gameplay::EnableFootSteps() {
  if (footStepInstantiator* guide = footStepInstantiator::instance.get())
    guide->instantiate();
  else
    log("EnableFootSteps: the level has no footsteps guide");
  if (footStepBtn) footStepBtn->interactable = false;
}

void gameplay::disableFootSteps() {
  if (auto* guide = find<footStepInstantiator>()) guide->destroyFootsteps();
  // This is footStepButton, not the footStepBtn that EnableFootSteps() switches off; that one
  // stays off.
  if (footStepButton) footStepButton->interactable = true;
}

void gameplay::NewFootStepsBtnEnable() {
  if (footStepBtn1) footStepBtn1->interactable = false;
  setActive(footStepsObj, true);
}

void gameplay::footsTepPanelShow() {
  setActive(watchVideoPanel, true);
  // The offer does not pause the game: showing and hiding it both set the scale to 1.
  time().setTimeScale(1);
}

void gameplay::footsTepPanelHide() {
  setActive(watchVideoPanel, false);
  time().setTimeScale(1);
}

// Counts footStepDuration itself down and does not refill it. From 20 the text reads 19 after the
// first wait and 0 after the twentieth, where the routine ends. The test follows the body, so at
// least one wait takes place.
Routine gameplay::footStepTime() {
  if (footStepTimer) footStepTimer->object().setActive(true);
  do {
    co_await seconds(1);
    --footStepDuration;
    if (footStepTimer) footStepTimer->text = std::to_string(footStepDuration);
  } while (footStepDuration > 0);
}

// Called from bind() with its builder, so these methods are registered on the same component as
// the others.
void gameplay::bindFootSteps(ClassBuilder<gameplay>& b) {
  b.method("EnableFootSteps", &gameplay::EnableFootSteps)
      .method("disableFootSteps", &gameplay::disableFootSteps)
      .method("NewFootStepsBtnEnable", &gameplay::NewFootStepsBtnEnable)
      .method("footsTepPanelShow", &gameplay::footsTepPanelShow)
      .method("footsTepPanelHide", &gameplay::footsTepPanelHide)
      .method("footStepTime", &gameplay::footStepTime);
}

}  // namespace game
