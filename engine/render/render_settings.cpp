/*
 * Keeps enabled settings components listed in their Context's registry, and turns a window size
 * into the size of the low-resolution picture. onEnable stores the registry pointer that onDisable
 * and the destructor rely on.
 */
#include "engine/render/render_settings.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.hpp"
#include "engine/render/render_registry.hpp"

namespace engine::render {

const SceneLook& SceneLook::defaults() {
  static const SceneLook look;
  return look;
}

// Takes the nearest whole scale, at least 1, then rounds the size up so the picture covers the
// window: 1920 x 1080 at pixelHeight 240 gives 4.5, so scale 5 and 384 x 216.
void SceneLook::pictureSize(Vec2 screen, int& scale, int& w, int& h) const {
  scale =
      pixelHeight > 0
          ? std::max(1, static_cast<int>(std::lround(screen.y / static_cast<float>(pixelHeight))))
          : 1;
  w = static_cast<int>(std::ceil(screen.x / static_cast<float>(scale)));
  h = static_cast<int>(std::ceil(screen.y / static_cast<float>(scale)));
}

// The registry holds raw pointers, so a listed component must leave before it dies; after
// onDisable its index is -1 and this does nothing.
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
