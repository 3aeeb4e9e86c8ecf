// Light: a point, spot or directional light. Colour x intensity lights the
// vertices within `range` (falling to nothing at the range); a spot lights a
// cone of `spotAngle` degrees (full angle) round its forward axis. Disable
// the component (or its object) to switch it off — flickering lights do.
// Each lit object takes its 8 strongest lights; with `shadows` on, one spot
// light (the player's) also casts a shadow map. Threading: main thread.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/registry.hpp"

namespace engine::render {

class RenderRegistry;

enum class LightType : uint8_t { Point, Spot, Directional };

class Light : public Component {
 public:
  ~Light() override;

  LightType type = LightType::Point;
  Color color = Color::white();
  float intensity = 1;
  float range = 10;      // metres (point, spot)
  float spotAngle = 40;  // degrees, full cone (spot)
  bool shadows = false;  // spot only: one shadow-casting spot per frame

  void onEnable() override;
  void onDisable() override;
  static void bind(ClassBuilder<Light>& b);

  int registryIndex = -1;

 private:
  RenderRegistry* mRegistry = nullptr;
};

// The side of a spot's shadow map (a power of two, 128..512) that shows its
// cone half again as finely as a picture of `lines` lines with a vertical
// view of `fieldOfView` degrees shows the same cone: finer texels are never
// seen, and each costs the rasteriser a depth write a frame.
int shadowMapSize(float spotAngle, float fieldOfView, int lines);

}  // namespace engine::render
