// The layout audit: what makes a screen usable with thumbs, checked on a
// laid-out canvas at its reference density (Canvas::referenceDpi):
//
//  - every control that takes fingers is at least 9 mm and 48 dp on each side;
//  - controls keep at least 8 dp apart (a control lying wholly inside
//    another's area, such as a button over the look area, is layered, not
//    crowded);
//  - text is at least 12 dp tall (best-fit text at its smallest size).
//
// Tests of the game's screens run it on each screen (the HUD, the menus) at
// the phone and tablet shapes. Threading: main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/layout.hpp"

namespace engine::ui {

struct AuditRules {
  float minTargetMm = 9;
  float minTargetDp = 48;
  float minSpacingDp = 8;
  float minTextDp = 12;
};

// One line per problem ("/Canvas/Hud/Close: 96 x 96 units is under the 142
// units of 9 mm"); empty when the canvas passes.
std::vector<std::string> auditCanvas(const CanvasLayout& canvas, const AuditRules& rules = {});

}  // namespace engine::ui
