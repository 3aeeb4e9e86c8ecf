// The asset loaders of the module's two kinds: "animclip" and "animator".
// Registered at static initialisation (the module is linked whole).
#include "engine/anim/clip.hpp"
#include "engine/anim/controller.hpp"

namespace engine::anim {

namespace {

struct RegisterLoaders {
  RegisterLoaders() {
    AssetLibrary::registerKind(std::string(AnimClip::kKind),
                               [](AssetLibrary& lib, std::string_view path) {
                                 ClipRead r = readClipAsset(lib, path);
                                 return AssetLoad{r.clip, r.error};
                               });
    AssetLibrary::registerKind(std::string(AnimatorController::kKind),
                               [](AssetLibrary& lib, std::string_view path) {
                                 ControllerRead r = readControllerAsset(lib, path);
                                 return AssetLoad{r.controller, r.error};
                               });
  }
};
const RegisterLoaders kRegisterLoaders;

}  // namespace

}  // namespace engine::anim
