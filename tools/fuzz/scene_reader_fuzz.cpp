// Fuzzes the scene reader with arbitrary bytes: reading must refuse or accept,
// never crash, and whatever it accepts must build into objects.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/scene_reader.hpp"

using namespace engine;

namespace {
// What every input reads through: a runtime's assets and a project with the
// prefabs and layers the corpus names.
struct Target {
  Runtime rt;
  scene::Project project;
  Target() {
    scene::LoadErrors errors;
    project.setLayer("Player", 8);
    project.addPrefabs(
        R"({"format":1,"prefabs":{"Box":{"children":[{"name":"Lid"}]},"Nest":{"children":[{"prefab":"Box"}]}}})",
        "fuzz-prefabs.json", errors);
  }
};
Target& target() {
  static Target t;
  return t;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  configureLog(false, true);
  target();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  scene::SceneDesc desc;
  scene::LoadErrors errors;
  Target& t = target();
  const scene::SceneReader reader(t.project, t.rt.services().require<AssetLibrary>());
  if (!reader.readScene(text, "fuzz.json", desc, errors)) return 0;
  Scene scratch(t.rt.ctx(), "fuzz");
  scene::Instantiator build(desc.roots, scratch, nullptr, errors);
  build.run();
  return 0;
}
