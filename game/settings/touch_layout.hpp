// TouchLayout: puts the HUD's touch controls where the player placed them in
// the layout editor — each control moved from its place in the scene and
// scaled about its pivot — at the start of play and again whenever the
// layout changes (the editor on the pause screen), so a change shows at once.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/core.hpp"
#include "game/settings/touch_controls.hpp"

namespace game {

class TouchLayout : public engine::Behaviour {
 public:
  // The controls, known to the settings by their object names.
  std::vector<engine::Ref<engine::ui::RectTransform>> controls;

  void start() override;
  void update() override;
  void apply();

  static void bind(engine::ClassBuilder<TouchLayout>& b);

 private:
  std::vector<ControlRest> mRest;
  uint32_t mVersion = 0;
};

}  // namespace game
