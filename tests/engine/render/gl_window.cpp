#include "tests/engine/render/gl_window.hpp"

#include <stb_image.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>

// Mesa keeps some allocations of its context and shader compiler for good and
// is unloaded before LeakSanitizer looks, which then cannot even name it.
// Held loaded here, its frames are named and its own leaks set aside; ours
// are still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libLLVM\nleak:libglapi\n"
         "leak:libgallium\nleak:libX11\nleak:libxcb\nleak:libdbus\n";
}
namespace {
const bool kKeepDriverLoaded = [] {
  for (const char* lib : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libEGL_mesa.so.0",
                          "libGLX_mesa.so.0", "libglapi.so.0"})
    dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
  return true;
}();
}  // namespace
#endif

namespace rendertest {

using namespace engine;

Image readPng(const std::string& path) {
  Image img;
  int n = 0;
  unsigned char* data = stbi_load(path.c_str(), &img.width, &img.height, &n, 4);
  if (!data) return {};
  img.rgba.assign(data, data + static_cast<size_t>(img.width) * img.height * 4);
  stbi_image_free(data);
  return img;
}

bool GlWindow::open(std::string& skipReason, bool& broken) {
  // The test environment asks for SDL's dummy driver (no GL): choose a real one.
  const char* display = std::getenv("DISPLAY");
  setenv("SDL_VIDEODRIVER", display && *display ? "x11" : "offscreen", 1);
  Platform::Config config;
  config.vsync = false;
  config.resizable = false;  // the offscreen driver ignores resizes anyway
  std::string error;
  Platform::Failure failure;
  platform = Platform::open(config, error, &failure);
  // No display or GL here is a reason to skip; a renderer that cannot start
  // on a context it got is a defect.
  broken = failure == Platform::Failure::RendererFailed;
  if (!platform) {
    skipReason = (broken ? "" : "no GL context on this machine: ") + error;
    return false;
  }
  renderer = platform->renderer();
  rt.addModule(platform);
  rt.services().provide<render::RenderService>(
      std::shared_ptr<render::RenderService>(renderer, renderer.get()));
  rt.addModule(renderer);
  rt.services().require<AssetLibrary>().setRoot(testsupport::projectRoot() + "/assets");
  scenes = std::make_shared<scene::SceneManager>(rt);
  scenes->setWaitForLoader(true);
  rt.addModule(scenes);
  rt.services().provide(scenes);
  return true;
}

bool GlWindow::loadScene(const std::string& file, std::string& error) {
  if (!scenes->loadBuildList()) {
    error = "the build list does not load";
    return false;
  }
  auto load = scenes->loadSceneFile(file);
  error = load->error();
  return load->status() == scene::LoadStatus::Ready;
}

void GlWindow::step(int frames) {
  for (int i = 0; i < frames; ++i) {
    rt.frame(1.0 / 60);
    platform->present();
  }
}

Image GlWindow::shoot(const std::string& path) {
  renderer->requestScreenshot(path);
  step(1);
  return readPng(path);
}

}  // namespace rendertest
