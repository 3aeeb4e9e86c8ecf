// The touch controls' places as the layout settings move them: where each
// control sits in its scene (its rest), and putting a list of controls (the
// HUD's, or the editor's stand-ins, named alike) where the settings say.
#pragma once

#include <vector>

#include "engine/core/core.hpp"

namespace engine::ui {
class RectTransform;
}

namespace game {

class PlayerSettings;
struct TouchPlacement;

struct ControlRest {
  engine::Vec2 position{0}, scale{1};
};
using ControlList = std::vector<engine::Ref<engine::ui::RectTransform>>;

std::vector<ControlRest> restsOf(const ControlList& controls);
// Each control at its rest moved and scaled by its stored placement.
void placeControls(const ControlList& controls, const std::vector<ControlRest>& rests,
                   const PlayerSettings& settings);
// Where control k stands now, as a placement from its rest.
TouchPlacement placementOf(const engine::ui::RectTransform& control, const ControlRest& rest);

}  // namespace game
