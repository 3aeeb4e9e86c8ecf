/*
 * Placement is polled: each frame compares the settings' version with the one last applied, so the
 * controls move only after a change.
 */
#include "game/settings/touch_layout.hpp"

#include "engine/ui/rect_transform.hpp"
#include "game/settings/player_settings.hpp"

namespace game {

using namespace engine;

void TouchLayout::start() {
  // Must precede apply(): once controls are moved, their scene places can't be read.
  mRest = restsOf(controls);
  apply();
}

void TouchLayout::update() {
  if (playerSettings(ctx()).version() != mVersion) apply();
}

void TouchLayout::apply() {
  const PlayerSettings& s = playerSettings(ctx());
  mVersion = s.version();
  placeControls(controls, mRest, s);
}

void TouchLayout::bind(ClassBuilder<TouchLayout>& b) {
  b.field("controls", &TouchLayout::controls);
  b.method("apply", &TouchLayout::apply);
}
GH_REGISTER_COMPONENT(TouchLayout);

}  // namespace game
