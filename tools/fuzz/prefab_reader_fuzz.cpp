// Fuzzes the prefab reader: arbitrary bytes as a prefab file, then every
// prefab it accepts placed in a scene and built into objects.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/project.hpp"
#include "engine/scene/scene_reader.hpp"

using namespace engine;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  configureLog(false, true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  scene::Project project;
  project.setLayer("Player", 8);
  scene::LoadErrors errors;
  if (!project.addPrefabs(text, "fuzz-prefabs.json", errors)) return 0;
  static Runtime rt;
  for (const std::string& name : project.prefabNames()) {
    std::string scene = R"({"format":1,"name":"f","objects":[{"name":"x","prefab":")";
    for (char c : name) {  // the name as a JSON string
      if (c == '"' || c == '\\') scene += '\\';
      if (static_cast<unsigned char>(c) >= 0x20) scene += c;
    }
    scene += R"("}]})";
    scene::SceneDesc desc;
    const scene::SceneReader reader(project, rt.services().require<AssetLibrary>());
    if (!reader.readScene(scene, "fuzz.json", desc, errors)) continue;
    Scene scratch(rt.ctx(), "fuzz");
    scene::Instantiator build(desc.roots, scratch, nullptr, errors);
    build.run();
  }
  return 0;
}
