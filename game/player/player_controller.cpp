/*
 * Starts the player, runs its frame tick and registers its fields and methods by name. Start-up
 * swaps the hands model set in the scene for the light picked in the menu. Each update settles the
 * prompt through the look-ahead, then lets state flags choose between hiding, the end sequence,
 * capture and walking. The hiding code changes those same flags, and the first match wins, so the
 * order of the tests matters.
 */
#include "game/player/player_controller.hpp"

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/text.hpp"
#include "game/level/gameplay.hpp"
#include "game/menu/scene_loadewr.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

void c::start() {
  mStamina = static_cast<float>(maxStamina);
  if (hint) hint->object().setActive(false);
  int count = static_cast<int>(hands.size());
  // currentHands still holds the scene's index here, so that model must be hidden before the
  // menu's choice overwrites it; otherwise two models could show at once.
  if (currentHands >= 0 && currentHands < count)
    setActive(hands[static_cast<size_t>(currentHands)], false);
  currentHands = SceneLoadewr::lightEquipped;
  // With five models, a choice of 5 is out of range, so it warns and falls back to 0. An empty
  // list gives 0 without a warning, and showHands then returns at its own range check.
  if (currentHands < 0 || currentHands >= count) {
    if (count > 0)
      warnf("{}: no hands model {} (the light chosen in the menu); showing none", object().path(),
            currentHands);
    currentHands = 0;
  }
  showHands(currentHands);
  showHeld(objectCarrying.get());
}

// Does not hide the model shown before; the caller has to do that first, as start does. A null
// model clears Anim, and a sprite list shorter than hands leaves the picture as it was.
void c::showHands(int index) {
  if (index < 0 || index >= static_cast<int>(hands.size())) return;
  SceneObject* model = hands[static_cast<size_t>(index)].get();
  if (model) model->setActive(true);
  Anim = Ref<anim::Animator>(model ? model->getComponent<anim::Animator>() : nullptr);
  if (lightObjectImg && index < static_cast<int>(lightObjectSprite.size()))
    lightObjectImg->sprite = lightObjectSprite[static_cast<size_t>(index)];
}

void c::allowMouseLook(bool allowed) {
  if (auto* input = ctx().services.get<ui::Input>()) input->setMouseLookAllowed(allowed);
}

// No update follows to withdraw the permission, so it is done here.
void c::onDisable() { allowMouseLook(false); }

void c::update() {
  // Evaluated before the early returns below, so the mouse look is also withdrawn once done is
  // set, or when the time scale is 0.
  allowMouseLook(isActive(GameplayPanel) && !done && !failed && !playingCinematic &&
                 time().timeScale() > 0);
  clownProximity();
  mHintShown = false;  // step 2: hidden unless the look-ahead says otherwise
  lookAhead();
  showHint();
  if (done) return;
  // Tested before failed, so a capture flagged while hidden waits until unHide. started limits the
  // pose to once per stay.
  if (hiding) {
    if (started) return;
    takeHidingPose();
    x = y = 0;
    return;
  }
  if (playingCinematic && !started) {
    endSequenceStep();
    x = y = 0;
    return;
  }
  if (failed) {
    captureStep();
    return;
  }
  walkingStep();
}

// The scene's level controller, found once and kept (a scene search in every
// frame of the look-ahead cost 50 us).
gameplay* c::level() const {
  gameplay* g = mLevel.get();
  if (!g && (g = find<gameplay>())) mLevel = Ref<gameplay>(*g);
  return g;
}

void c::bind(ClassBuilder<c>& b) {
  // Joystick and joystick differ only by case: the first is the UI component, the second the
  // object that hiding switches off.
  b.field("moveSpeed", &c::moveSpeed)
      .field("rb", &c::rb)
      .field("Joystick", &c::Joystick)
      .field("rightHand", &c::rightHand)
      .field("cameraT", &c::cameraT)
      .field("clownCamPivot", &c::clownCamPivot)
      .field("clownPosition", &c::clownPosition)
      .field("hint", &c::hint)
      .field("currentHands", &c::currentHands)
      .field("hands", &c::hands)
      .field("crouching", &c::crouching)
      .field("interactButton", &c::interactButton)
      .field("failed1", &c::failed1)
      .field("failed2", &c::failed2)
      .field("joystick", &c::joystick)
      .field("hideButton", &c::hideButton)
      .field("unHideButton", &c::unHideButton)
      .field("dropButton", &c::dropButton)
      .field("GameplayPanel", &c::GameplayPanel)
      .field("clown", &c::clown)
      .field("footSteps", &c::footSteps)
      .field("steps", &c::steps)
      .field("thud", &c::thud)
      .field("pickupCan", &c::pickupCan)
      .field("pickupMetal", &c::pickupMetal)
      .field("drop", &c::drop)
      .field("rockDropped", &c::rockDropped)
      .field("canDropped", &c::canDropped)
      .field("playerLayer", &c::playerLayer)
      .field("sprintButtonImg", &c::sprintButtonImg)
      .field("sprintSprite", &c::sprintSprite)
      .field("lightObjectImg", &c::lightObjectImg)
      .field("pickObjectImg", &c::pickObjectImg)
      .field("lightObjectSprite", &c::lightObjectSprite)
      .field("pickObjectSprite", &c::pickObjectSprite)
      .field("capsCo", &c::capsCo)
      .field("maxStamina", &c::maxStamina)
      .field("staminaFill", &c::staminaFill)
      .field("questObjects", &c::questObjects)
      .field("threatImage", &c::threatImage)
      .field("screechSource", &c::screechSource);
  b.method("toggleSprint", &c::toggleSprint)
      .method("reduceStamina", &c::reduceStamina)
      .method("regenStamina", &c::regenStamina)
      .method("playStepSfx", &c::playStepSfx)
      .method("StopSfx", &c::StopSfx)
      .method("shake", &c::shake)
      .method("resetControls", &c::resetControls)
      .method("Interact", &c::Interact)
      .method("dropObject", &c::dropObject)
      .method("pickObject", &c::pickObject)
      .method("toggleHands", &c::toggleHands)
      .method("hide", &c::hide)
      .method("unHide", &c::unHide)
      .method("caught", &c::caught)
      .method("cinematic", &c::cinematic)
      .method("Failed", &c::Failed)
      .method("Cleared", &c::Cleared)
      .method("secondChance", &c::secondChance);
}
GH_REGISTER_COMPONENT(c);

}  // namespace game
