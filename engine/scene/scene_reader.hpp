// Reads scene and prefab files (JSON, format in docs/scene-format.md) into
// descriptions. Knows no game class: every type, field and method comes from
// the component registry. Thread-safe: runs on the loader thread (it reads the
// project and loads assets, both safe there).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/project.hpp"
#include "engine/scene/scene_desc.hpp"

namespace engine::scene {

// Reads through one project (layers, prefabs) and one asset library.
class SceneReader {
 public:
  SceneReader(const Project& project, AssetLibrary& assets) : mProject(project), mAssets(assets) {}

  // Parses a whole scene file. `progress` hears 0..1 as objects are read.
  // False (and errors) when anything is refused: nothing half-read comes out.
  bool readScene(std::string_view text, const std::string& fileName, SceneDesc& out,
                 LoadErrors& errors, const std::function<void(float)>& progress = {}) const;

  // Expands a prefab by name into an object description.
  bool readPrefab(std::string_view name, ObjectDesc& out, LoadErrors& errors) const;

 private:
  const Project& mProject;
  AssetLibrary& mAssets;
};

// Reads a file under the asset root, or by its own path (the data-file
// reader's).
using data::readAssetText;
using data::readFileText;

}  // namespace engine::scene
