// Navigation in one include, for game code: the scene's NavWorld (paths,
// nearest points), NavAgent, and the bake components NavMeshSource,
// NavMeshSettings and NavMeshBlocker.
#pragma once

#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_scene.hpp"
#include "engine/nav/nav_world.hpp"
