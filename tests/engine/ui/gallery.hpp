// The gallery: one canvas with every widget the game's screens use, laid out
// as a level HUD with the light-item panel open — for the screenshots in
// docs/images and the UI draw benchmark.
#pragma once

#include "engine/core/core.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/joystick.hpp"

namespace uitest {

struct Gallery {
  engine::ui::Joystick* joystick = nullptr;
  engine::ui::Button* interact = nullptr;
  engine::ui::Button* drop = nullptr;
};

// Builds the gallery's canvas (reference 1920x1080, matching width and height
// half and half) in `scene`.
Gallery buildGallery(engine::Scene& scene);

}  // namespace uitest
