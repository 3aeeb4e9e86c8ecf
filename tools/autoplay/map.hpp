// The top-down map of a game scene: both floors side by side, with the walls
// and floors, the navigation mesh, the clown's waypoints and check points,
// the ten start poses, the quest targets and, when given, the path a bot
// walked. A CPU drawing written to PNG: it needs no window or GL.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {
class Scene;
}

namespace tools {

// Writes the map of `scene` to `file`; false (and a log line) when it cannot.
bool writeMap(const engine::Scene& scene, const std::string& file,
              const std::vector<engine::Vec3>& botPath = {});

}  // namespace tools
