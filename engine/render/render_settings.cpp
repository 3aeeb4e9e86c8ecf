#include "engine/render/render_settings.hpp"

#include "engine/core/scene.hpp"
#include "engine/render/render_registry.hpp"

namespace engine::render {

const SceneLook& SceneLook::defaults() {
  static const SceneLook look;
  return look;
}

RenderSettings::~RenderSettings() {
  if (mRegistry) mRegistry->remove(mRegistry->settings, *this);
}

void RenderSettings::onEnable() {
  mRegistry = &RenderRegistry::of(ctx());
  mRegistry->add(mRegistry->settings, *this);
}

void RenderSettings::onDisable() {
  if (mRegistry) mRegistry->remove(mRegistry->settings, *this);
}

void RenderSettings::bind(ClassBuilder<RenderSettings>& b) {
  registerEnum<FogMode>("FogMode", {{"Linear", 0}, {"Exp2", 1}});
  b.field("ambientColor", &RenderSettings::ambientColor)
      .field("fog", &RenderSettings::fog)
      .field("fogMode", &RenderSettings::fogMode)
      .field("fogColor", &RenderSettings::fogColor)
      .field("fogStart", &RenderSettings::fogStart)
      .field("fogEnd", &RenderSettings::fogEnd)
      .field("fogDensity", &RenderSettings::fogDensity)
      .field("skybox", &RenderSettings::skybox)
      .field("pixelHeight", &RenderSettings::pixelHeight)
      .field("dither", &RenderSettings::dither)
      .field("batchCell", &RenderSettings::batchCell);
}
GH_REGISTER_COMPONENT(RenderSettings);

}  // namespace engine::render
