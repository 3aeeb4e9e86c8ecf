// A hash of everything observable in a world: object names, tags, layers,
// active flags, transforms and every registered field. Two runs with the same
// inputs and seed must give the same hash (the determinism check).
#pragma once

#include <cstdint>

namespace engine {

struct World;
class Scene;

uint64_t stateHash(const Scene& scene);
uint64_t stateHash(const World& world);

}  // namespace engine
