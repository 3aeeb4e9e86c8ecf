// c: the player controller, on the player's object (tagged "Player"). A
// first-person walker for a touch screen: the joystick moves the body through
// its rigid body, the look field turns it, sprint raises the forward speed
// while stamina lasts, footsteps follow the pace, and the hands model in view
// holds the light chosen in the menu. It also carries interaction and
// carrying, hiding, capture and the end sequence.
//
// Spread over several files by concern: player_controller.cpp (start-up, the
// frame tick, registration), player_movement.cpp (walking, stamina,
// footsteps, the clown's nearness), player_look_ahead.cpp (the look-ahead ray
// and the prompts), player_carrying.cpp (interact, pick up, drop, the hands
// models), player_hiding.cpp (hiding, capture, the end sequence, second
// chance).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.hpp"

namespace engine::physics {
class RigidBody;
class Collider;
}  // namespace engine::physics
namespace engine::ui {
class Joystick;
class Text;
class Image;
}  // namespace engine::ui
namespace engine::anim {
class Animator;
}
namespace engine::audio {
class AudioSource;
class AudioClip;
}  // namespace engine::audio
namespace engine::render {
class Sprite;
}

namespace game {

class gameplay;
class Interactable;

class c : public engine::Behaviour {
 public:
  using Object = engine::Ref<engine::SceneObject>;
  using Clip = engine::AssetRef<engine::audio::AudioClip>;
  using SpriteRef = engine::AssetRef<engine::render::Sprite>;

  float moveSpeed = 3;
  engine::Ref<engine::physics::RigidBody> rb;
  engine::Ref<engine::ui::Joystick> Joystick;  // the fixed on-screen joystick
  Object rightHand, cameraT, clownCamPivot, clownPosition;
  engine::Ref<engine::ui::Text> hint;  // the player's own prompt line
  int32_t currentHands = 0;
  std::vector<Object> hands;  // 0 no light, 1 lighter, 2 candle, 3 torch, 4 lantern
  bool crouching = false;     // footsteps are silent while set
  bool interacting = false, carrying = false, failed = false, playingCinematic = false,
       started = false, done = false, hiding = false, sprinting = false;
  engine::Ref<engine::anim::Animator> Anim;  // the shown hands' controller
  std::vector<Object> footArray;
  Object interactButton, failed1, failed2, joystick, otherObject, hideButton, objectHidingIn,
      unHideButton, dropButton, objectCarrying, GameplayPanel, clown;
  engine::Ref<engine::audio::AudioSource> footSteps;
  std::vector<Clip> steps;  // 0 walking, 2 running
  Clip thud, pickupCan, pickupMetal, drop, rockDropped, canDropped;
  engine::LayerMask playerLayer;
  engine::Ref<engine::ui::Image> sprintButtonImg;
  std::vector<SpriteRef> sprintSprite;  // 0 off, 1 on
  engine::Ref<engine::ui::Image> lightObjectImg, pickObjectImg;
  std::vector<SpriteRef> lightObjectSprite, pickObjectSprite;
  engine::Ref<engine::physics::Collider> capsCo;
  int32_t maxStamina = 10;
  engine::Ref<engine::ui::Image> staminaFill;  // its parent is the bar's frame
  std::vector<Object> questObjects;
  engine::Ref<engine::ui::Image> threatImage;
  engine::Ref<engine::audio::AudioSource> screechSource;

  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onDisable() override;
  void onTriggerEnter(engine::physics::Collider& other) override;

  // Movement, stamina, footsteps.
  void toggleSprint();
  void reduceStamina();
  void regenStamina();
  void playStepSfx();
  void StopSfx();
  engine::Routine shake();
  // Lets go of the look field and the joystick (focus loss, pause, alarms).
  void resetControls();

  // Interaction and carrying.
  void Interact();
  void dropObject();
  // The grab of the hands' pick-up animation (through pickup.pickUp): takes
  // the item in view, or lets go of the one held.
  void pickObject();
  // "next" or "previous": the hands model with the next light the player has.
  void toggleHands(const std::string& s);

  // Hiding, capture, the end sequence, second chance.
  void hide();
  void unHide();
  engine::Routine caught(int delay);
  engine::Routine cinematic();
  void Failed();
  void Cleared();
  void secondChance();

  // Read by tests and tools.
  float stamina() const { return mStamina; }
  float forwardInput() const { return x; }
  float sideInput() const { return y; }
  float sprintBoostNow() const { return sprintBoost; }
  float speedBoostNow() const { return speedBoost; }
  bool footstepLoopOn() const { return playing; }
  bool drainScheduled() const { return reduce; }
  bool refillScheduled() const { return regen; }
  // The held item shown in the hand (a copy of its look), or nothing.
  engine::SceneObject* heldView() const;
  // How often holding the key reset the footsteps guide (once per obstacle looked at).
  int guideResets() const { return mGuideResets; }

  static void bind(engine::ClassBuilder<c>& b);

 private:
  // Frame-tick steps.
  void clownProximity();
  // The captured mouse turns the view only while the level is being played.
  void allowMouseLook(bool allowed);
  void walkingStep();
  void showStamina();
  void takeHidingPose();
  void endSequenceStep();
  void captureStep();
  void showHands(int index);
  // Look-ahead and prompts (frame-tick step 3).
  void lookAhead();
  void obstaclePrompt(engine::SceneObject& target);
  void guardInteraction();
  void sayHint(std::string_view text);
  void showHint();
  // Carrying.
  void takeItem(engine::SceneObject& item);
  void letGo(engine::SceneObject& item);
  void guideTo(int slot);
  void clearHand();
  void consumeHeld();
  void use(engine::SceneObject& obstacle);
  void showHeld(engine::SceneObject* item);
  bool ownsHands(int index) const;
  void setHandsLight(bool visible);
  gameplay* level() const;

  float x = 0, y = 0;  // forward and sideways input of this frame
  float sprintBoost = 1, speedBoost = 1;
  bool playing = false;
  float mStamina = 10;
  bool regen = false, reduce = false;
  bool shaken = false, startedShaking = false, outOfRange = false;
  // The interaction under way: when it began, what it was about, and whether
  // the hands have been seen in their pick-up states since.
  bool mInteractWatched = false;
  double mInteractSince = 0;
  std::string mInteractWhat;
  bool mSawPickStates = false;
  // The key's guide reset fires once per obstacle looked at, not every frame.
  engine::Ref<engine::SceneObject> mKeyGuideTarget;
  int mGuideResets = 0;
  bool mHintShown = false;  // the prompt line this frame
  mutable engine::Ref<gameplay> mLevel;
};

}  // namespace game
