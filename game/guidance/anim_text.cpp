/*
 * Sets the animator's "play" trigger on every enable; an object without an animator is left alone.
 */
#include "game/guidance/anim_text.hpp"

#include "engine/anim/animator.hpp"

namespace game {

using namespace engine;

void animText::onEnable() {
  if (auto* a = object().getComponent<anim::Animator>()) a->setTrigger("play");
}

void animText::bind(ClassBuilder<animText>&) {}
GH_REGISTER_COMPONENT(animText);

}  // namespace game
