// What the scene check asks of a game scene's objective content beyond what
// the scene reader checks: every pickable item has a collider (else the
// look-ahead ray can never find it) and an icon in the player's list.
#pragma once

#include <string>
#include <vector>

#include "engine/core/scene.hpp"

namespace game {

// One line per problem, each naming the object by its path; empty when sound.
std::vector<std::string> checkObjectives(const engine::Scene& scene);

}  // namespace game
