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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  configureLog(false, true);
  // Prefabs and layers for the inputs to use (the corpus names these).
  scene::LoadErrors errors;
  scene::Project::current().setLayer("Player", 8);
  scene::Project::current().addPrefabs(
      R"({"format":1,"prefabs":{"Box":{"children":[{"name":"Lid"}]},"Nest":{"children":[{"prefab":"Box"}]}}})",
      "fuzz-prefabs.json", errors);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  scene::SceneDesc desc;
  scene::LoadErrors errors;
  if (!scene::SceneReader().readScene(text, "fuzz.json", desc, errors)) return 0;
  static Runtime rt;
  Scene scratch(rt.ctx(), "fuzz");
  scene::Instantiator build(desc.roots, scratch, nullptr, errors);
  build.run();
  return 0;
}
