// Writes loaded objects back as scene-format JSON: the scene dump for
// debugging (--dump-scene) and the round-trip check of the reader.
#pragma once

#include <string>

#include "engine/core/scene.hpp"

namespace engine::scene {

// The whole scene as a scene file (format 1) that reads back to the same dump.
std::string dumpScene(const Scene& scene);
// One object and its subtree as a scene-file object.
std::string dumpObject(const SceneObject& object);

}  // namespace engine::scene
