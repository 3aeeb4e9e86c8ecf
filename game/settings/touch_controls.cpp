/*
 * Moves touch controls by stored placements measured from a rest. restsOf has to run before
 * placeControls first moves anything, as it records the current position and scale as the rest.
 */
#include "game/settings/touch_controls.hpp"

#include "engine/ui/rect_transform.hpp"
#include "game/settings/player_settings.hpp"

namespace game {

using namespace engine;

std::vector<ControlRest> restsOf(const ControlList& controls) {
  std::vector<ControlRest> out;
  for (auto& c : controls) {
    ui::RectTransform* r = c.get();
    // An unset control still gets an entry, so rests and controls stay matched by index.
    out.push_back(r ? ControlRest{r->anchoredPosition, r->scale} : ControlRest{});
  }
  return out;
}

void placeControls(const ControlList& controls, const std::vector<ControlRest>& rests,
                   const PlayerSettings& settings) {
  for (size_t k = 0; k < controls.size() && k < rests.size(); ++k) {
    ui::RectTransform* r = controls[k].get();
    if (!r) continue;
    TouchPlacement p = settings.touch(r->object().name());
    // Starting from the rest, not the current place, keeps repeated calls from adding up.
    r->anchoredPosition = rests[k].position + p.offset;
    r->scale = rests[k].scale * p.size;
  }
}

TouchPlacement placementOf(const ui::RectTransform& control, const ControlRest& rest) {
  TouchPlacement p;
  p.offset = control.anchoredPosition - rest.position;
  // Only x is compared: rest 2 and current 3 give 1.5.
  p.size = rest.scale.x > 0 ? control.scale.x / rest.scale.x : 1;
  return p;
}

}  // namespace game
