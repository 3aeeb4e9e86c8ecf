/*
 * Keeps a light in its scene's registry while it is enabled, and sizes the shadow map of a spot.
 * Enabling looks the registry up and stores it; disabling and destruction leave the list through
 * that stored pointer, which is null for a light that was never enabled.
 */
#include "engine/render/light.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.hpp"
#include "engine/render/render_registry.hpp"

namespace engine::render {

Light::~Light() {
  if (mRegistry) mRegistry->remove(mRegistry->lights, *this);
}

void Light::onEnable() {
  mRegistry = &RenderRegistry::of(ctx());
  mRegistry->add(mRegistry->lights, *this);
}

void Light::onDisable() {
  if (mRegistry) mRegistry->remove(mRegistry->lights, *this);
}

void Light::bind(ClassBuilder<Light>& b) {
  registerEnum<LightType>("LightType", {{"Point", 0}, {"Spot", 1}, {"Directional", 2}});
  b.field("type", &Light::type)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("spotAngle", &Light::spotAngle)
      .field("shadows", &Light::shadows);
}
GH_REGISTER_COMPONENT(Light);

int shadowMapSize(float spotAngle, float fieldOfView, int lines) {
  const auto halfTan = [](float degrees) {
    return std::tan(std::clamp(degrees, 1.0f, 170.0f) * 0.5f * kDegToRad);
  };
  // A 40 degree cone in a 60 degree view of 240 lines wants about 227 texels, so the loop stops at
  // 256.
  const float texels = 1.5f * static_cast<float>(lines) * halfTan(spotAngle) / halfTan(fieldOfView);
  int size = 128;
  while (size < 512 && static_cast<float>(size) < texels) size *= 2;
  return size;
}

}  // namespace engine::render
