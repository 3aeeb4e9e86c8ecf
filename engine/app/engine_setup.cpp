#include "engine/app/engine_setup.hpp"

#include "engine/app/platform_sdl.hpp"
#include "engine/app/platform_services.hpp"
#include "engine/app/sdl_input.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/null_renderer.hpp"
#include "engine/render/render_service.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/services/config.hpp"
#include "engine/services/display.hpp"
#include "engine/ui/input_config.hpp"
#include "engine/ui/ui_module.hpp"

namespace engine {

namespace {
// The player's window mode, over the open window.
class WindowDisplay : public services::Display {
 public:
  explicit WindowDisplay(std::shared_ptr<Platform> p) : mPlatform(std::move(p)) {
    mPlatform->onModeChange([this](bool on) { changed(on); });
  }
  ~WindowDisplay() override { mPlatform->onModeChange(nullptr); }
  bool fullscreen() const override { return mPlatform->fullscreen(); }
  bool setFullscreen(bool on) override {
    mPlatform->setFullscreen(on);
    return mPlatform->fullscreen() == on;
  }

 private:
  std::shared_ptr<Platform> mPlatform;
};
}  // namespace

EarlyStart::EarlyStart() = default;
EarlyStart::~EarlyStart() = default;
EarlyStart::EarlyStart(EarlyStart&&) noexcept = default;
EarlyStart& EarlyStart::operator=(EarlyStart&&) noexcept = default;

EarlyStart beginStart(Runtime& rt, const Options& opts, int firstScene) {
  EarlyStart early;
  early.scenes = std::make_shared<scene::SceneManager>(rt);
  early.listed = early.scenes->loadBuildList();
  const AssetLibrary& assets = rt.services().require<AssetLibrary>();
  early.stored =
      std::async(std::launch::async, [&assets, opts] { return openStoredServices(assets, opts); });
  if (early.listed && firstScene >= 0) early.firstScene = early.scenes->loadSceneAsync(firstScene);
  return early;
}

bool installEngine(Runtime& rt, const Options& opts, const std::shared_ptr<Platform>& platform,
                   EarlyStart* early) {
  if (early)
    providePlatformServices(rt, opts, early->stored.get());
  else
    providePlatformServices(rt, opts);
  rt.ctx().random.setSeed(opts.seed);
  rt.clock().setPlayRate(opts.timeScale);

  // The GL renderer with a window; otherwise the null renderer, which culls and
  // steps particles the same way but draws nothing.
  if (platform) {
    rt.services().provide<services::Display>(std::make_shared<WindowDisplay>(platform));
    rt.addModule(platform);
    std::shared_ptr<render::GlRenderer> gl = platform->renderer();
    rt.services().provide<render::RenderService>(
        std::shared_ptr<render::RenderService>(gl, gl.get()));
    rt.addModule(gl);
  } else {
    rt.services().provide<services::Display>(std::make_shared<services::FixedDisplay>());
    rt.addModule(render::NullRenderer::install(
        rt, {static_cast<float>(opts.width), static_cast<float>(opts.height)}));
  }
  // UI and input: the Input service, pointer routing and the canvases'
  // drawing; with a window, SDL's events feed it.
  ui::UiSettings uiSettings;
  uiSettings.screen.width = opts.width;
  uiSettings.screen.height = opts.height;
  uiSettings.forceTouchUi = opts.touchUi;
  if (const auto* config = rt.services().get<services::Config>()) {
    uiSettings.bindings = ui::bindingsFromConfig(*config);
    uiSettings.touchControls = ui::touchControlsFromConfig(*config);
  }
  ui::UiModule& uiModule = ui::installUi(rt, uiSettings);
  if (platform) rt.addModule(SdlInput::attach(platform, uiModule.inputState()));

  // Sound: OpenAL Soft's default device, else (--headless, --mute, no device)
  // the silent backend with the same timing.
  audio::AudioDevice::install(rt, {.silent = opts.headless || opts.mute});

  auto scenes = early ? early->scenes : std::make_shared<scene::SceneManager>(rt);
  // Headless runs are reproducible: loads then take the same frames every time.
  scenes->setWaitForLoader(!platform);
  rt.addModule(scenes);
  rt.services().provide(scenes);
  if (early ? !early->listed : !scenes->loadBuildList()) {
    errorf(
        "cannot start without the build list ({}/scenes/build.json): set GRINHOUSE_ASSETS to the "
        "game's assets folder",
        rt.services().require<AssetLibrary>().root());
    return false;
  }
  return true;
}

}  // namespace engine
