// The game's icons and control shapes, painted in code when the UI starts —
// no image files. Each is a signed-distance drawing in a unit square,
// rasterised with one-pixel antialiasing into straight-alpha RGBA8 rows
// (bottom row first, y up like the rest of the UI).
//
//   gem diamond lighter candle torch lantern      coloured items
//   hand eye pause footsteps sprint drop check close   white symbols (tinted)
//   joystick_base joystick_knob circle            white shapes
//   button panel                                  white 9-slice frames
//   crowbar rock key fuel_can water_bottle wheel baseball_bat wire_cutter
//   pliers                                        the carried items (icons_items.cpp)
//
// Threading: any thread; painting has no shared state.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine::ui {

struct IconImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, bottom row first
  // 9-slice margins in pixels (left, bottom, right, top); zero for icons.
  Vec4 border{0};

  Color pixel(int x, int y) const;  // 0..1 channels, straight alpha
};

namespace icons {

// Every icon name, in the order above.
const std::vector<std::string_view>& names();
// Paints `name` at `size` pixels square (frames: 9-slice textures of that
// size); nullopt for an unknown name or a size outside 8..1024.
std::optional<IconImage> paint(std::string_view name, int size = 128);

}  // namespace icons

}  // namespace engine::ui
