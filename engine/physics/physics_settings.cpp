#include "engine/physics/physics_settings.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine::physics {

void PhysicsSettings::apply() {
  PhysicsWorld& w = scene().system<PhysicsWorld>();
  const std::string where = object().path();
  if (isFinite(gravity)) {
    w.setGravity(gravity);
  } else {
    warnf("{}: PhysicsSettings gravity must be finite; kept ({}, {}, {})", where, w.gravity().x,
          w.gravity().y, w.gravity().z);
  }
  w.resetLayerMatrix();
  for (size_t i = 0; i < ignoredLayerPairs.size(); ++i) {
    const auto& pair = ignoredLayerPairs[i];
    if (pair.size() != 2 || pair[0] < 0 || pair[0] > 31 || pair[1] < 0 || pair[1] > 31) {
      warnf(
          "{}: PhysicsSettings ignoredLayerPairs[{}] must be two layers 0..31 like [8, 9]; "
          "skipped",
          where, i);
      continue;
    }
    w.setLayersCollide(pair[0], pair[1], false);
  }
  w.setQueriesHitTriggers(queriesHitTriggers);
  if (std::isfinite(collisionMargin) && collisionMargin >= 0 && collisionMargin <= 0.5f) {
    w.setCollisionMargin(collisionMargin);
  } else {
    warnf("{}: PhysicsSettings collisionMargin {} must be within 0..0.5 m; kept {}", where,
          collisionMargin, w.collisionMargin());
  }
}

void PhysicsSettings::bind(ClassBuilder<PhysicsSettings>& b) {
  b.field("gravity", &PhysicsSettings::gravity)
      .field("ignoredLayerPairs", &PhysicsSettings::ignoredLayerPairs)
      .field("queriesHitTriggers", &PhysicsSettings::queriesHitTriggers)
      .field("collisionMargin", &PhysicsSettings::collisionMargin)
      .method("apply", &PhysicsSettings::apply);
}
GH_REGISTER_COMPONENT(PhysicsSettings);

}  // namespace engine::physics
