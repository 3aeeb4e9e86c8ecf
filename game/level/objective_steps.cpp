/*
 * Finds the player, the clown or tagged objects through the calling behaviour each time, acts on
 * them and passes over what is missing. Nothing is kept between calls: the frozen player and the
 * removed footprints go back to the caller as references.
 */
#include "game/level/objective_steps.hpp"

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/ui/text.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/guidance/foot_step_target.hpp"
#include "game/level/gameplay.hpp"
#include "game/player/player_controller.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

void markQuestObject(const Behaviour& from, int slot) {
  c* player = from.find<c>();
  // The range test comes before the cast, which would turn a negative slot into a huge index. With
  // 17 entries, slot 16 is marked and 17 is skipped.
  if (!player || slot < 0 || slot >= static_cast<int>(player->questObjects.size())) return;
  if (SceneObject* o = player->questObjects[static_cast<size_t>(slot)].get()) mark(*o);
}

std::vector<ObjectRef> footprintCleanUp(const Behaviour& from) {
  std::vector<ObjectRef> found;
  for (SceneObject* o : from.findAllWithTag("footStep")) {
    found.emplace_back(*o);
    from.destroy(*o);
  }
  return found;
}

void showLevelHint(gameplay& level, std::string_view text, Color colour, int sound) {
  if (level.hintText) {
    level.hintText->text = std::string(text);
    level.hintText->color = colour;
  }
  // Runs after the text is set, and also when there is no hint text to set.
  level.showHint(sound);
}

void alarmSearch(const Behaviour& from, const Vec3& where) {
  if (auto* clown = from.find<aiBehaviour>()) clown->startSearch(where);
}

ObjectRef completionFreeze(const Behaviour& from, const ObjectRef& effect) {
  setActive(effect, true);
  ObjectRef playerObject;
  if (SceneObject* p = from.findWithTag("Player")) {
    playerObject = ObjectRef(*p);
    if (auto* controller = p->getComponent<c>()) {
      // Set before the controller goes off, which would otherwise leave the animator at its last
      // speed.
      if (controller->Anim) controller->Anim->setFloat("speed", 0);
      controller->setEnabled(false);
    }
    if (auto* source = p->getComponent<audio::AudioSource>()) source->setEnabled(false);
  }
  if (auto* clown = from.find<aiBehaviour>()) clown->setEnabled(false);
  return playerObject;
}

void playAt(const Behaviour& from, const AssetRef<audio::AudioClip>& clip, const Vec3& where) {
  if (clip) audio::playClipAtPoint(from.scene(), clip, where);
}

}  // namespace game
