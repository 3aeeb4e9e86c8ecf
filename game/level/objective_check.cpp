/*
 * Goes through a scene's pickable items and reports those without a solid collider or with an icon
 * index outside the player's list; one item can yield both lines.
 */
#include "game/level/objective_check.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "game/level/interactable.hpp"
#include "game/player/player_controller.hpp"

namespace game {

using namespace engine;

std::vector<std::string> checkObjectives(const Scene& scene) {
  std::vector<std::string> problems;
  const c* player = nullptr;
  // A pass of its own, because an item visited before the player would have no icon list to be
  // tested against. Without a player the icon test is skipped.
  scene.visitAll([&](SceneObject& o) {
    if (!player) player = o.getComponent<c>();
  });
  scene.visitAll([&](SceneObject& o) {
    const auto* it = o.getComponent<Interactable>();
    if (!it || it->Type != Interactable::pickable) return;
    bool solid = false;
    // One non-trigger collider is enough; triggers do not count.
    for (const auto* col : o.getComponents<physics::Collider>()) solid = solid || !col->isTrigger();
    if (!solid)
      problems.push_back(o.path() +
                         ": a pickable item without a collider; the look-ahead ray can never "
                         "find it (expected a BoxCollider or a SphereCollider)");
    const int icons = player ? static_cast<int>(player->pickObjectSprite.size()) : 0;
    // With 5 icons, index 4 passes and 5 is reported.
    if (player && (it->indexO < 0 || it->indexO >= icons))
      problems.push_back(o.path() + ": indexO " + std::to_string(it->indexO) +
                         " is outside the player's pickObjectSprite (expected 0 to " +
                         std::to_string(icons - 1) + ")");
  });
  return problems;
}

}  // namespace game
