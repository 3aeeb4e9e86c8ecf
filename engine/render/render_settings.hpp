// RenderSettings: a scene's look, as scene data on one object — ambient
// light, distance fog, the sky behind everything, and the low-resolution,
// colour-reduced picture of the late-90s handhelds. One per scene; the
// active scene's wins over the persistent scene's. Threading: main thread.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/material.hpp"

namespace engine::render {

class RenderRegistry;

enum class FogMode : uint8_t { Linear, Exp2 };

// The look's values with their defaults, in one place: a scene without a
// RenderSettings is drawn with defaults(), so no renderer checks for none
// or types a default of its own.
struct SceneLook {
  Color ambientColor = Color::rgba(0.10f, 0.11f, 0.14f);
  bool fog = true;
  FogMode fogMode = FogMode::Linear;
  Color fogColor = Color::rgba(0.05f, 0.06f, 0.08f);
  float fogStart = 4;  // Linear: metres
  float fogEnd = 28;
  float fogDensity = 0.06f;  // Exp2
  // The sky: a gradient from the fog colour at the horizon to "_TopColor"
  // of this material ("_Color" tints both); none: the fog colour.
  AssetRef<Material> skybox;
  // Lines of the 3D picture (0: the window's own resolution); the picture is
  // scaled up by a whole number with square pixels: 240 gives 427 x 240 in a
  // 1280 x 720 window (3 x 3 screen pixels each), the handhelds' resolution
  // and less than half the fill cost of 360 lines on a software rasteriser.
  int pixelHeight = 240;
  // Ordered dither to 5 bits per channel (the handheld look).
  bool dither = true;
  // Static renderers merge per material in cells this many metres wide:
  // larger means fewer draw calls, smaller keeps the 8 lights per batch local.
  float batchCell = 8;

  static const SceneLook& defaults();
  // The 3D picture for a window of `screen` pixels: `scale` window pixels a
  // side to each of its `w` x `h` pixels.
  void pictureSize(Vec2 screen, int& scale, int& w, int& h) const;
};

class RenderSettings : public Component, public SceneLook {
 public:
  ~RenderSettings() override;

  void onEnable() override;
  void onDisable() override;
  static void bind(ClassBuilder<RenderSettings>& b);

  int registryIndex = -1;

 private:
  RenderRegistry* mRegistry = nullptr;
};

}  // namespace engine::render
