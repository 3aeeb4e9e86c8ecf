#include "game/settings/touch_layout_editor.hpp"

#include "engine/ui/rect_transform.hpp"
#include "game/services.hpp"
#include "game/settings/player_settings.hpp"

namespace game {

using namespace engine;

void TouchLayoutEditor::awake() {
  // The stand-ins' places in the scene are the controls' own places.
  mRest = restsOf(items);
}

std::vector<std::string> TouchLayoutEditor::names() const {
  std::vector<std::string> out;
  for (auto& i : items)
    if (i) out.push_back(i->object().name());
  return out;
}

void TouchLayoutEditor::open() {
  placeControls(items, mRest, playerSettings(ctx()));
  showPanel(panel, true);
}

void TouchLayoutEditor::save() {
  PlayerSettings& s = playerSettings(ctx());
  // Items and rests pair by index, so neither list may be reordered after awake().
  for (size_t k = 0; k < items.size() && k < mRest.size(); ++k) {
    ui::RectTransform* r = items[k].get();
    if (!r) continue;
    TouchPlacement p = placementOf(*r, mRest[k]);
    // Storing only real differences spares the settings needless writes.
    if (p != s.touch(r->object().name())) s.setTouch(r->object().name(), p);
  }
  showPanel(panel, false);
}

void TouchLayoutEditor::reset() {
  playerSettings(ctx()).resetTouchLayout(names());
  placeControls(items, mRest, playerSettings(ctx()));
}

void TouchLayoutEditor::cancel() { showPanel(panel, false); }

void TouchLayoutEditor::bind(ClassBuilder<TouchLayoutEditor>& b) {
  b.field("items", &TouchLayoutEditor::items).field("panel", &TouchLayoutEditor::panel);
  b.method("open", &TouchLayoutEditor::open)
      .method("save", &TouchLayoutEditor::save)
      .method("reset", &TouchLayoutEditor::reset)
      .method("cancel", &TouchLayoutEditor::cancel);
}
GH_REGISTER_COMPONENT(TouchLayoutEditor);

}  // namespace game
