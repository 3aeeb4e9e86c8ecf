#include "engine/render/light.hpp"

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

}  // namespace engine::render
