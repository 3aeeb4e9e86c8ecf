/*
 * Copies the component's values into the scene's physics world when apply() runs, and binds those
 * values and apply() by name. Each value is checked on its own: a bad one is logged and skipped
 * while the others still go through. The layer matrix is reset before the ignored pairs are read,
 * so the list has to name every wanted pair on each call.
 */
#include "engine/physics/physics_settings.hpp"

#include <bit>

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
    const uint32_t bits = ignoredLayerPairs[i].bits;
    const int count = std::popcount(bits);
    if (count < 1 || count > 2) {
      warnf(
          "{}: PhysicsSettings ignoredLayerPairs[{}] must name one or two layers, like "
          "[\"Player\", \"Props\"]; it names {}; skipped",
          where, i, count);
      continue;
    }
    // Lowest and highest set bit: bits 0b1010 give layers 1 and 3. A single bit such as 0b0100
    // gives 2 twice, which stops that layer from colliding with itself.
    w.setLayersCollide(std::countr_zero(bits), 31 - std::countl_zero(bits), false);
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
