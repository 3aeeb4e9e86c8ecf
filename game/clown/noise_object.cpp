/*
 * Turns a qualifying touch by the player into one noise. The contact handler filters by tag and
 * type, then sends the clown searching, frees the body, plays the sound and shows the red hint. A
 * flag makes this happen once, and a routine removes the prop afterwards.
 */
#include "game/clown/noise_object.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/ui/text.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/level/gameplay.hpp"
#include "game/player/player_controller.hpp"

namespace game {

using namespace engine;

namespace {
constexpr double kGoneAfter = 2;
const Color kAlarmRed = Color::rgba(0.878f, 0.235f, 0.192f);  // the HUD's alarm red
}  // namespace

void noiseObject::onCollisionEnter(const physics::Collision& collision) {
  if (broken || !collision.object || collision.object->tag() != "Player") return;
  if (type == 1) {
    auto* player = collision.object->getComponent<c>();
    if (!player || !player->sprinting) return;  // stays armed for a sprint later
  } else if (type != 0) {
    return;
  }
  // The clown ignores the call while it chases or its alarm cinematic runs; the prop is spent all
  // the same.
  if (auto* clown = find<aiBehaviour>()) clown->startSearch(transform().position());
  if (auto* body = object().getComponent<physics::RigidBody>()) body->setKinematic(false);
  if (auto* sound = object().getComponent<audio::AudioSource>()) sound->play();
  // The prop stays in the scene for 2 more seconds, and further contacts in that time must not
  // raise the noise again.
  broken = true;
  if (auto* level = find<gameplay>()) {
    if (level->hintText) level->hintText->color = kAlarmRed;
    level->showHint(1);
    // Written after showHint, so this text replaces whatever the call put there.
    if (level->hintText) level->hintText->text = "Clown has been alerted find some place to hide";
  }
  startRoutine(vanish());
}

Routine noiseObject::vanish() {
  co_await seconds(kGoneAfter);
  destroy(object());
}

void noiseObject::bind(ClassBuilder<noiseObject>& b) { b.field("type", &noiseObject::type); }
GH_REGISTER_COMPONENT(noiseObject);

}  // namespace game
