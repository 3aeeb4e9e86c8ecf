// TouchLayoutEditor: the settings' touch-layout screen. Stand-ins of the
// HUD's joystick and buttons (named as the HUD's controls) can be dragged to
// a new place and resized by their corner handles; Done stores the layout,
// Reset puts every control back, Cancel leaves the stored layout as it was.
#pragma once

#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "game/settings/touch_controls.hpp"

namespace game {

class TouchLayoutEditor : public engine::Behaviour {
 public:
  ControlList items;
  engine::Ref<engine::SceneObject> panel;  // shown while editing

  void awake() override;
  void open();
  void save();
  void reset();
  void cancel();
  // The controls' names (the settings' keys).
  std::vector<std::string> names() const;

  static void bind(engine::ClassBuilder<TouchLayoutEditor>& b);

 private:
  std::vector<ControlRest> mRest;
};

}  // namespace game
