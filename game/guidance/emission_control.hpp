// emissionControl: makes a quest item pulse with light so the player can spot
// it. Works on its own material copy of the item's renderer (its own, its
// first child's or its parent's), only while that renderer is seen.
#pragma once

#include "engine/core/core.hpp"
#include "engine/render/renderer.hpp"

namespace game {

class emissionControl : public engine::Behaviour {
 public:
  engine::Color baseColor = engine::Color::white();  // colour at full pulse
  float floor = 0.1f;                                // lowest pulse level
  float ceiling = 1.0f;                              // highest pulse level

  void start() override;
  void update() override;

  // The pulse level at scaled time t before the gamma step (ping-pong).
  float pulse(double t) const;
  engine::render::Renderer* renderer() const { return mRenderer.get(); }

  static void bind(engine::ClassBuilder<emissionControl>& b);

 private:
  engine::Ref<engine::render::Renderer> mRenderer;
  bool mBaseColour = false;  // "glass" pulses in its base colour, not its emission
};

}  // namespace game
