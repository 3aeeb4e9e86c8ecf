// The project's build list (assets/scenes/build.json): the scenes by build
// index, the named layers and the prefab files. Read once at start-up on the
// main thread; read-only afterwards (the loader thread reads it too).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/data_file.hpp"
#include "engine/scene/scene_desc.hpp"

namespace engine::scene {

struct SceneEntry {
  std::string name;  // "menu", "game"
  std::string file;  // relative to the asset root: "scenes/game.json"
};

// A prefab: an object template instantiated by name, in scenes and at run time.
class Prefab : public Asset {
 public:
  static constexpr std::string_view kKind = "prefab";
  std::string_view assetKind() const override { return kKind; }
  ObjectDesc desc;
};

// One per runtime: the SceneManager makes it and provides it as a service
// (ctx.services.require<scene::Project>()); a tool without a runtime makes
// its own and hands it to the SceneReader.
class Project {
 public:
  // Reads a build list under the library's folder; on failure the project is
  // left as it was.
  bool load(const AssetLibrary& assets, const std::string& buildFile, LoadErrors& errors);
  // Adds prefab templates from JSON text (also what load() does per file).
  bool addPrefabs(std::string_view text, const std::string& fileName, LoadErrors& errors);
  void clear();

  const std::vector<SceneEntry>& scenes() const { return mScenes; }
  void setScenes(std::vector<SceneEntry> scenes) { mScenes = std::move(scenes); }
  int buildIndexOf(std::string_view name) const;  // -1 when unknown

  // Layer by name ("Player") or number ("8"); nullopt when unknown.
  std::optional<int> layer(std::string_view nameOrNumber) const;
  void setLayer(std::string name, int index) { mLayers[std::move(name)] = index; }
  std::string layerName(int index) const;

  // A prefab's object as written in its file, read by the scene reader.
  struct Template {
    std::shared_ptr<const data::Document> document;  // holds `value`
    data::Node value;
    std::string name;      // the object's name unless the template has its own
    std::string file;      // "prefabs/doors.json"
    std::string jsonPath;  // "/prefabs/Door"
  };
  const Template* prefabTemplate(std::string_view name) const;
  std::vector<std::string> prefabNames() const;

  Project();
  ~Project();
  Project(Project&&) noexcept;
  Project& operator=(Project&&) noexcept;

 private:
  std::vector<SceneEntry> mScenes;
  std::unordered_map<std::string, int> mLayers;
  std::unordered_map<std::string, std::unique_ptr<Template>> mPrefabs;
};

// Lets `assets` load prefabs ("prefab" assets: a field can name one and code
// can instantiate it) from this project's templates.
void usePrefabsOf(std::shared_ptr<const Project> project, AssetLibrary& assets);

}  // namespace engine::scene
