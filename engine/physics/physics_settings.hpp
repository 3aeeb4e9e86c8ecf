// PhysicsSettings: the physics of a scene as scene data — gravity, which
// layers meet (the collision matrix), whether queries see triggers, and the
// collision margin of convex shapes. Put one on any object of the scene; it
// is applied to the scene's PhysicsWorld when it is enabled (and by apply()).
//
//   { "type": "PhysicsSettings", "fields": { "gravity": [0, -9.81, 0],
//     "ignoredLayerPairs": [["Player", "Props"], ["Triggers"]] } }
//
// Layers 0..31 are the objects' layers. Every pair of layers meets unless
// listed in ignoredLayerPairs; each entry names two layers, or one that then
// ignores itself. Layer 2 ("Ignore Raycast") is left out of
// kDefaultRaycastLayers.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"

namespace engine::physics {

inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr LayerMask kDefaultRaycastLayers{~(1u << kIgnoreRaycastLayer)};
inline constexpr LayerMask kAllLayers{0xffffffffu};

class PhysicsSettings : public Component {
 public:
  Vec3 gravity{0, -9.81f, 0};
  // Pairs of layers whose colliders pass through each other (and whose
  // triggers do not report each other): each mask holds two layers, or one.
  std::vector<LayerMask> ignoredLayerPairs;
  bool queriesHitTriggers = false;  // what QueryTriggers::UseSettings means
  float collisionMargin = 0.04f;    // m, for boxes and other convex shapes

  // Pushes the values above to the scene's world (bad values are refused
  // with a log line naming this object).
  void apply();

  void onEnable() override { apply(); }
  static void bind(ClassBuilder<PhysicsSettings>& b);
};

}  // namespace engine::physics
