// Fuzzes the material reader with arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/render/material.hpp"

using namespace engine;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  configureLog(false, true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The bytes are not null-terminated, so the view carries their length.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  // Static, so one library serves all inputs instead of being rebuilt for each run.
  static AssetLibrary assets;
  auto material = render::parseMaterial(assets, text, error);
  (void)material;
  return 0;
}
