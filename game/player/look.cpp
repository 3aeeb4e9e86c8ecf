#include "game/player/look.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/ui/input.hpp"
#include "game/player/fixed_touch_field.hpp"
#include "game/player/player_controller.hpp"
#include "game/settings/player_settings.hpp"

namespace game {

using namespace engine;

void look::update() {
  SceneObject* body = player.get();
  c* walker = body ? body->getComponent<c>() : nullptr;
  if (walker && walker->Anim) {
    const std::string& state = walker->Anim->currentStateName(0);
    if (state == "pickup object" || state == "pickup from ground") return;
  }
  FixedTouchField* field = fixedTouch.get();
  if (!field || !field->object().activeInHierarchy()) return;

  Vec2 drag = field->TouchDist;
  const float t = time().deltaTime();
  // The player's choice in the settings: how fast, and which way is up.
  const PlayerSettings& prefs = playerSettings(ctx());
  const float speed = this->speed * prefs.lookSensitivity();
  // A finger resting on the glass jitters: drags slower than the dead zone
  // (in pixels a second, so at any frame rate, and alike in every direction)
  // do not look.
  if (t > 0) {
    if (std::abs(drag.x) < kDeadZone * t) drag.x = 0;
    if (std::abs(drag.y) < kDeadZone * t) drag.y = 0;
  }
  float yaw = drag.x * speed * t;
  // Desktop look (the captured mouse, the right stick) turns the same way but
  // without the finger's thresholds, which would make a mouse turn lopsided.
  if (auto* input = ctx().services.get<ui::Input>()) {
    Vec2 desk = input->actions().look();
    yaw += desk.x * speed * t;
    drag.y += desk.y;
  }
  yaw = std::clamp(yaw, -12.0f, 12.0f);
  if (prefs.invertLook()) drag.y = -drag.y;

  c* own = object().getComponent<c>();
  if (!own || !own->hiding) {
    rotationX = std::clamp(rotationX + drag.y * t * speed * -0.5f, -30.0f, 70.0f);
    if (SceneObject* cam = cameraT.get())
      cam->transform().setLocalRotation(quatFromEuler({rotationX, 0, 0}));
  }
  if (walker) {
    if (walker->interacting || walker->hiding) return;
  } else if (own && own->hiding) {
    return;
  }
  if (body) body->transform().rotate(transform().up() * yaw, Space::Self);
}

void look::setPitch(float degrees) {
  rotationX = std::clamp(degrees, -30.0f, 70.0f);
  if (SceneObject* cam = cameraT.get())
    cam->transform().setLocalRotation(quatFromEuler({rotationX, 0, 0}));
}

void look::bind(ClassBuilder<look>& b) {
  b.field("player", &look::player)
      .field("cameraT", &look::cameraT)
      .field("speed", &look::speed)
      .field("fixedTouch", &look::fixedTouch);
}
GH_REGISTER_COMPONENT(look);

}  // namespace game
