// c: hiding, the capture, the end sequence and the second chance.
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/joystick.hpp"
#include "game/clown/ai_behaviour.hpp"
#include "game/level/gameplay.hpp"
#include "game/player/fixed_touch_field.hpp"
#include "game/player/look.hpp"
#include "game/player/pickup.hpp"
#include "game/player/player_controller.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

namespace {
constexpr float kCaptureFieldOfView = 75;

void setBodyColliders(SceneObject& player, bool on) {
  if (auto* capsule = player.getComponent<physics::CapsuleCollider>()) capsule->setEnabled(on);
  if (auto* box = player.getComponent<physics::BoxCollider>()) box->setEnabled(on);
}
}  // namespace

void c::setHandsLight(bool visible) {
  if (currentHands < 0 || currentHands >= static_cast<int>(hands.size())) return;
  SceneObject* model = hands[static_cast<size_t>(currentHands)].get();
  auto* p = model ? model->getComponent<pickup>() : nullptr;
  // lightObject2 is switched only when lightObject is set as well.
  if (!p || !p->lightObject) return;
  setActive(p->lightObject, visible);
  setActive(p->lightObject2, visible);
}

// Only flags the state; update takes the pose later, if done is not set. The place is copied from
// otherObject because the look-ahead keeps running while hidden and can clear or replace it, and
// unHide needs the same place again.
void c::hide() {
  resetControls();
  hiding = true;
  objectHidingIn = otherObject;
}

// Runs once per stay, since started makes update return early until unHide clears it. The body
// goes kinematic before its colliders are switched off, so it cannot fall through the floor.
void c::takeHidingPose() {
  started = true;
  SceneObject* place = objectHidingIn.get();
  SceneObject* anchor = place ? place->child(0) : nullptr;
  if (anchor)
    transform().setPositionAndRotation(anchor->transform().position(),
                                       anchor->transform().rotation());
  if (SceneObject* cam = cameraT.get()) cam->transform().setLocalRotation(Quat(1, 0, 0, 0));
  if (rb) rb->setKinematic(true);
  setBodyColliders(object(), false);
  setActive(joystick, false);
  setActive(unHideButton, true);
  if (Anim) Anim->setBool("crouching", true);
  setHandsLight(false);
  x = y = 0;
}

void c::unHide() {
  hiding = false;
  started = false;
  setHandsLight(true);
  if (Anim) Anim->setBool("crouching", false);
  SceneObject* place = objectHidingIn.get();
  // Steps out along the anchor's forward direction while the body is still kinematic and its
  // colliders are off, so physics takes hold again only at the new position.
  if (SceneObject* anchor = place ? place->child(0) : nullptr)
    transform().setPosition(transform().position() + anchor->transform().forward());
  if (rb) rb->setKinematic(false);
  setBodyColliders(object(), true);
  setActive(joystick, true);
  setActive(unHideButton, false);
}

// The view turns to the clown and stays there; the look behaviour lets go.
static void aimAtClown(c& player, const Ref<SceneObject>& cameraT, const Ref<SceneObject>& pivot) {
  if (SceneObject* cam = cameraT.get()) {
    if (auto* camera = cam->getComponent<render::Camera>())
      camera->fieldOfView = kCaptureFieldOfView;
    if (SceneObject* p = pivot.get()) cam->transform().lookAt(p->transform().position());
  }
  // lookAt is applied just once, so an active look behaviour could turn the view away again.
  // secondChance enables it once more.
  if (auto* l = player.object().getComponent<look>()) l->setEnabled(false);
}

// Setting done keeps later updates from repeating this. Counted from here, the fall comes after 2
// seconds and Failed after 4, which leaves 2 seconds between them.
void c::captureStep() {
  setActive(GameplayPanel, false);
  if (currentHands >= 0 && currentHands < static_cast<int>(hands.size()))
    setActive(hands[static_cast<size_t>(currentHands)], false);
  cancelInvoke("playStepSfx");
  startRoutine("caught", caught(2));
  stopRoutine("shake");
  done = true;
  aimAtClown(*this, cameraT, clownCamPivot);
  x = y = 0;
  invoke("Failed", 4.0);
}

// Also guarded by done. The fall comes after 4 seconds and Cleared after 7, so 3 seconds pass
// between them.
void c::endSequenceStep() {
  stopRoutine("shake");
  cancelInvoke("playStepSfx");
  setActive(GameplayPanel, false);
  if (currentHands >= 0 && currentHands < static_cast<int>(hands.size()))
    setActive(hands[static_cast<size_t>(currentHands)], false);
  if (SceneObject* k = clown.get()) {
    auto* agent = k->getComponent<nav::NavAgent>();
    // The agent stays off while the clown is placed directly, and is enabled again at the new
    // spot.
    if (agent) agent->setEnabled(false);
    if (SceneObject* spot = clownPosition.get())
      k->transform().setPosition(spot->transform().position());
    if (agent) agent->setEnabled(true);
    if (auto* ai = k->getComponent<aiBehaviour>()) ai->state = aiBehaviour::Alert;
  }
  startRoutine("caught", caught(4));
  startRoutine("cinematic", cinematic());
  done = true;
  aimAtClown(*this, cameraT, clownCamPivot);
  x = y = 0;
}

Routine c::caught(int delay) {
  co_await seconds(delay);
  if (auto* body = object().getComponent<anim::Animator>()) body->setEnabled(true);  // the fall
  if (SceneObject* cam = cameraT.get()) {
    // Pitch and yaw are kept and only the roll changes, so the view tips sideways without losing
    // its direction.
    Vec3 e = cam->transform().eulerAngles();
    cam->transform().setEulerAngles({e.x, e.y, 45});
  }
  if (footSteps && thud) footSteps->playOneShot(thud);
}

Routine c::cinematic() {
  co_await seconds(7);
  Cleared();
}

void c::Failed() {
  if (gameplay* g = level()) g->failed();
}

void c::Cleared() {
  if (gameplay* g = level()) g->cleared();
}

// Matches the trigger by object name. It only raises playingCinematic; update starts the sequence
// later, and not while done or hiding is set.
void c::onTriggerEnter(physics::Collider& other) {
  if (other.object().name() != "end") return;
  if (gameplay* g = level()) g->VFXParticals();
  playingCinematic = true;
  if (auto* ai = find<aiBehaviour>()) ai->setEnabled(false);
}

// Reverses what captureStep and caught switched. failed must be cleared together with done, or the
// next update would start the capture again. The player is lifted along its up direction before
// the capsule is enabled.
void c::secondChance() {
  if (auto* body = object().getComponent<anim::Animator>()) body->setEnabled(false);
  transform().setPosition(transform().position() + transform().up());
  failed = false;
  done = false;
  if (capsCo) capsCo->setEnabled(true);
  setActive(GameplayPanel, true);
  setActive(failed1, false);
  setActive(failed2, true);
  if (currentHands >= 0 && currentHands < static_cast<int>(hands.size()))
    setActive(hands[static_cast<size_t>(currentHands)], true);
  resetControls();
  if (auto* l = object().getComponent<look>()) l->setEnabled(true);
  if (SceneObject* k = clown.get())
    if (auto* ai = k->getComponent<aiBehaviour>()) ai->onSecondChance();
}

}  // namespace game
