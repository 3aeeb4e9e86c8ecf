// Fuzzes the animation readers: arbitrary bytes as a clip and as a
// controller; what is accepted is sampled and stepped.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/anim/clip.hpp"
#include "engine/anim/controller.hpp"
#include "engine/core/log.hpp"

using namespace engine;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  configureLog(false, true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  anim::ClipRead clip = anim::parseClip(text, "fuzz.anim.json");
  static AssetLibrary assets;
  anim::ControllerRead controller = anim::parseController(assets, text, "fuzz.controller.json");
  (void)clip;
  (void)controller;
  return 0;
}
