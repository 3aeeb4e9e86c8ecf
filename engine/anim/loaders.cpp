// The asset loaders of the module's two kinds: "animclip" and "animator".
// Registered at static initialisation (the module is linked whole).
#include "engine/anim/clip.hpp"
#include "engine/anim/controller.hpp"

namespace engine::anim {

namespace {

struct RegisterLoaders {
  RegisterLoaders() {
    AssetLibrary& lib = AssetLibrary::instance();
    lib.registerLoader(std::string(AnimClip::kKind), [](std::string_view path) {
      ClipRead r = readClipAsset(path);
      return AssetLoad{r.clip, r.error};
    });
    lib.registerLoader(std::string(AnimatorController::kKind), [](std::string_view path) {
      ControllerRead r = readControllerAsset(path);
      return AssetLoad{r.controller, r.error};
    });
  }
};
const RegisterLoaders kRegisterLoaders;

}  // namespace

}  // namespace engine::anim
