// c: walking, sprint and stamina, footstep sounds, the clown's nearness.
#include <algorithm>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/joystick.hpp"
#include "game/player/fixed_touch_field.hpp"
#include "game/player/look.hpp"
#include "game/player/player_controller.hpp"
#include "game/services.hpp"

namespace game {

using namespace engine;

void c::walkingStep() {
  if (auto* l = object().getComponent<look>()) l->setEnabled(true);

  // The drop button shows only while an item is held; the hand starts empty.
  if (SceneObject* d = dropButton.get(); d && d->activeSelf() != (carrying && !interacting))
    d->setActive(carrying && !interacting);

  if (Anim && Anim->currentStateName(0) == "pick") {
    x = y = 0;
  } else {
    float f = Joystick ? Joystick->Vertical() : 0;
    y = Joystick ? Joystick->Horizontal() : 0;
    x = f > 0 ? sprintBoost * f : 0.5f * f;
  }
  speedBoost = x > 1 ? 1.2f : 1.0f;
  if (sprinting) sprintBoost = mStamina <= 0 ? 1.0f : 2.0f;
  if (Anim) Anim->setFloat("speed", std::abs(y) + std::abs(x));
  if (footSteps) footSteps->volume = crouching ? 0.0f : 1.0f;
  if (std::abs(x) > 0.2f || std::abs(y) > 0.2f) {
    if (!playing) {
      playing = true;
      playStepSfx();
    }
  } else if (playing) {
    playing = false;
    cancelInvoke("playStepSfx");
  }
}

void c::fixedUpdate() {
  if (x != 0 || y != 0) {
    const float t = time().deltaTime();  // the physics step
    const Transform& body = transform();
    Vec3 target = body.position() + body.forward() * (x * moveSpeed * speedBoost * t) +
                  body.right() * (y * moveSpeed * t);
    if (rb) rb->movePosition(target);
    if (sprintBoost == 2) {
      if (regen) {
        regen = false;
        cancelInvoke("regenStamina");
      }
      if (!reduce) reduceStamina();
    }
  } else {
    if (reduce) {
      reduce = false;
      cancelInvoke("reduceStamina");
    }
    if (!regen) {
      regen = true;
      invoke("regenStamina", 3.0);
    }
  }
}

// The bar shows stamina against the ceiling, whatever the ceiling is.
void c::showStamina() {
  if (!staminaFill) return;
  const float ceiling = static_cast<float>(std::max(maxStamina, 1));
  staminaFill->fillAmount = std::clamp(mStamina / ceiling, 0.0f, 1.0f);
}

void c::reduceStamina() {
  reduce = true;
  if (mStamina > 0) mStamina -= 0.1f;
  showStamina();
  invoke("reduceStamina", 0.1);
}

void c::regenStamina() {
  regen = true;
  if (mStamina < static_cast<float>(maxStamina)) mStamina += 0.1f;
  showStamina();
  invoke("regenStamina", 0.05);
}

void c::toggleSprint() {
  sprinting = !sprinting;
  // Sprint off: the drain stops with it (the refill waits for a still moment).
  if (!sprinting && reduce) {
    reduce = false;
    cancelInvoke("reduceStamina");
  }
  if (staminaFill)
    if (SceneObject* bar = staminaFill->object().parent()) bar->setActive(sprinting);
  sprintBoost = sprinting ? 2.0f : 1.0f;
  if (sprintButtonImg && sprintSprite.size() >= 2)
    sprintButtonImg->sprite = sprintSprite[sprinting ? 1 : 0];
}

void c::playStepSfx() {
  const bool running = std::abs(x) > 1;
  // The pace is how far the stick leans, in any direction: a diagonal walk
  // steps like a straight one.
  const float lean = std::sqrt(x * x + y * y);
  const float r = running ? 1.1f * lean : lean;
  size_t index = running ? 2 : 0;
  if (footSteps && index < steps.size() && steps[index]) {
    footSteps->setClip(steps[index]);
    footSteps->play();
  }
  invoke("playStepSfx", r > 0 ? std::clamp(1.0 / r, 0.0, 1.0) : 1.0);
}

void c::StopSfx() {
  if (footSteps) footSteps->stop();
}

void c::resetControls() {
  if (auto* l = object().getComponent<look>())
    if (l->fixedTouch) l->fixedTouch->resetC();
  if (Joystick) Joystick->resetControls();
}

void c::clownProximity() {
  SceneObject* k = clown.get();
  // A clown out of the play (the --no-clown switch) is near nobody.
  if (!k || !k->activeInHierarchy()) return;
  Vec3 me = transform().position(), it = k->transform().position();
  float d = glm::distance(me, it);
  bool near = d < 15 && !failed && !playingCinematic && !hiding && std::abs(me.y - it.y) < 3;
  if (near) {
    if (!startedShaking) {
      if (screechSource) screechSource->setEnabled(true);
      startedShaking = true;
      startRoutine("shake", shake());
      outOfRange = false;
    }
    if (threatImage) threatImage->color = Color{0, 0, 0, (15 - d) / 15};
  } else if (startedShaking) {
    if (screechSource) screechSource->setEnabled(false);
    startedShaking = false;
    outOfRange = true;
    if (threatImage) threatImage->color = Color{0, 0, 0, 0};
  }
}

Routine c::shake() {
  // One twitch every 0.1 s while the clown stays near; the look behaviour
  // rewrites the camera each frame, so each twitch shows for about a frame.
  for (;;) {
    co_await seconds(0.1);
    if (SceneObject* cam = cameraT.get())
      cam->transform().rotate(kUp, shaken ? -1.0f : 1.0f, Space::World);
    shaken = !shaken;
    if (failed || outOfRange || playingCinematic) co_return;
  }
}

}  // namespace game
