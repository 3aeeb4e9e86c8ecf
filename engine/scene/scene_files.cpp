// Reading the text of scene, prefab and build-list files: under the asset
// folder (every path a data file names), or by its own path (a file the user
// named on the command line).
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/asset.hpp"
#include "engine/scene/scene_reader.hpp"

namespace engine::scene {

bool readAssetText(std::string_view relativePath, std::string& out, LoadErrors& errors) {
  std::string full = AssetLibrary::instance().resolve(relativePath);
  if (full.empty()) {
    errors.add(std::string(relativePath), "/", "refused: asset paths stay inside the asset folder");
    return false;
  }
  return readFileText(full, out, errors, std::string(relativePath));
}

bool readFileText(const std::string& path, std::string& out, LoadErrors& errors,
                  const std::string& shownAs) {
  const std::string& name = shownAs.empty() ? path : shownAs;
  std::error_code ec;
  // A FIFO or a device would block or never end: scenes are plain files.
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
    errors.add(name, "/", "not a plain file (" + path + ")");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.add(name, "/", "cannot read the file (" + path + ")");
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

}  // namespace engine::scene
