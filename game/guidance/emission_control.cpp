#include "game/guidance/emission_control.hpp"

#include <cmath>

#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"

namespace game {

using namespace engine;

namespace {
render::Renderer* rendererOf(SceneObject* o) {
  return o ? o->getComponent<render::Renderer>() : nullptr;
}

// Linear to sRGB, as colours are shown.
float linearToGamma(float v) {
  if (v <= 0.0031308f) return 12.92f * v;
  return 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}
}  // namespace

void emissionControl::start() {
  SceneObject& self = object();
  render::Renderer* r = rendererOf(&self);
  if (!r) {
    if (self.childCount() == 0) {
      r = rendererOf(self.parent());
      if (!r) {
        destroy(*this);
        return;
      }
    } else {
      r = rendererOf(self.child(0));
      if (!r) r = rendererOf(self.parent());
    }
  }
  if (!r) return;
  mRenderer = Ref<render::Renderer>(*r);
  const std::string& name = r->object().name();
  // The window panes glow in their base colour; the guard post's pane is
  // "glass (2)" in the scene.
  mBaseColour = name == "glass" || name == "glass (2)";
  r->material();  // this object's own copy, so the pulse changes nothing else
}

float emissionControl::pulse(double t) const {
  double range = static_cast<double>(ceiling - floor);
  if (range <= 0) return floor;
  double p = std::fmod(t, 2 * range);
  if (p > range) p = 2 * range - p;
  return floor + static_cast<float>(p);
}

void emissionControl::update() {
  render::Renderer* r = mRenderer.get();
  if (!r || !r->isVisible()) return;
  float level = linearToGamma(pulse(time().time()));
  Color c{baseColor.r * level, baseColor.g * level, baseColor.b * level, baseColor.a * level};
  r->material().setColor(mBaseColour ? "_Color" : "_EmissionColor", c);
}

void emissionControl::bind(ClassBuilder<emissionControl>& b) {
  b.field("baseColor", &emissionControl::baseColor)
      .field("floor", &emissionControl::floor)
      .field("ceiling", &emissionControl::ceiling);
}
GH_REGISTER_COMPONENT(emissionControl);

}  // namespace game
