/*
 * Lists enabled listeners in their scene's AudioSystem and picks the one that the whole world is
 * heard through.
 */
#include "engine/audio/audio_listener.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/scene.hpp"

namespace engine::audio {

void AudioListener::bind(ClassBuilder<AudioListener>&) {}
GH_REGISTER_COMPONENT(AudioListener);

void AudioListener::onEnable() {
  mSystem = &scene().system<AudioSystem>();
  mSystem->addListener(*this);
}

void AudioListener::onDisable() {
  // Uses the system stored by onEnable(), so removal reaches the list the listener was added to.
  if (mSystem) mSystem->removeListener(*this);
  mSystem = nullptr;
}

ListenerPose currentListener(const World& world) {
  ListenerPose pose;
  auto pick = [&](Scene* s) {
    if (pose.listener || !s) return;
    if (auto* sys = s->findSystem<AudioSystem>(); sys && !sys->listeners().empty()) {
      const AudioListener* l = sys->listeners().back();
      pose.listener = l;
      pose.position = l->transform().position();
      pose.rotation = l->transform().rotation();
    }
  };
  // The first scene with a listener wins; visiting the active scene again in the loop is harmless.
  pick(world.activeScene());
  for (Scene* s : world.scenes()) pick(s);
  return pose;
}

}  // namespace engine::audio
