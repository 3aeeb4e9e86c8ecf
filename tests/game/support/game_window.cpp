/*
 * Runs the engine in a real GL window so that a test can take pictures and measure them. open()
 * has to succeed first, because it creates the platform that step() presents to and picks the
 * folder that shoot() writes into. play() then loads the level in which level(), player() and
 * pose() look up their objects. difference() and mean() reduce the pictures to numbers over a box
 * given in fractions of their size.
 */
#include "tests/game/support/game_window.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/app/engine_setup.hpp"
#include "engine/core/asset.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/store/settings_store.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/level/gameplay.hpp"
#include "game/player/look.hpp"
#include "game/player/player_controller.hpp"

namespace gametest {

using namespace engine;
using rendertest::Image;

std::shared_ptr<Platform> openGameWindow(std::string& why, bool& broken) {
  const char* display = std::getenv("DISPLAY");
  // The last argument replaces a value already in the environment. SDL reads the variable when its
  // video starts, so it is set before Platform::open(). An empty DISPLAY counts as none.
  setenv("SDL_VIDEODRIVER", display && *display ? "x11" : "offscreen", 1);
  Platform::Config config;
  config.vsync = false;
  config.resizable = false;
  Platform::Failure failure;
  auto platform = Platform::open(config, why, &failure);
  // Written on success too, so the caller's flag never keeps an old value. Any failure other than
  // the renderer's leaves it false.
  broken = failure == Platform::Failure::RendererFailed;
  return platform;
}

bool GameWindow::open(std::string& why, bool& broken, const char* keepEnv) {
  platform = openGameWindow(why, broken);
  if (!platform) return false;
  rt.services().require<AssetLibrary>().setRoot(testsupport::projectRoot() + "/assets");
  Options opts;
  opts.dataDir = data.path();
  opts.mute = true;
  if (!installEngine(rt, opts, platform)) {
    why = "the engine did not start";
    broken = true;
    return false;
  }
  const char* keep = keepEnv ? std::getenv(keepEnv) : nullptr;
  // With no name given, or with that variable unset, the pictures go to the temporary folder and
  // vanish with this struct.
  dir = keep ? keep : data.path();
  std::filesystem::create_directories(dir);
  return true;
}

bool GameWindow::play(int number, std::string& error) {
  // Stored before the load, so the number is already in place when the level's objects start.
  rt.services().get<store::SettingsStore>()->setInt("LevelNo", number);
  auto load = rt.services().get<scene::SceneManager>()->loadScene(1);
  if (load->status() != scene::LoadStatus::Ready) {
    error = load->error();
    return false;
  }
  step(1);
  level().startGame();
  step(2);
  return true;
}

void GameWindow::step(int frames, double dt) {
  for (int i = 0; i < frames; ++i) {
    rt.frame(dt);
    platform->present();
  }
}

Image GameWindow::shoot(const std::string& name) {
  const std::string path = dir + "/" + name + ".png";
  // This only asks for the picture. The frame stepped next produces the file, so reading it has to
  // wait until after step().
  platform->renderer()->requestScreenshot(path);
  step(1, 1.0 / 60);
  return rendertest::readPng(path);
}

game::gameplay& GameWindow::level() { return *rt.world().find<game::gameplay>(); }
game::c& GameWindow::player() { return *rt.world().find<game::c>(); }

void GameWindow::pose(const Vec3& feet, float yaw, float pitch) {
  player().object().transform().setPositionAndRotation(feet, quatFromEuler({0, yaw, 0}));
  // Yaw turns the body while pitch belongs to the look component, so the two are set separately.
  if (auto* l = rt.world().find<game::look>()) l->setPitch(pitch);
  step(3, 1.0 / 60);
}

void GameWindow::tap(const SceneObject& button) {
  auto* r = button.getComponent<ui::RectTransform>();
  auto* input = rt.services().get<ui::Input>();
  if (!r || !input) return;
  const Vec2 at = r->screenRect().center();
  // Down and up go into separate frames, so the button sees a held finger before the release. The
  // shared id 7 makes them one touch.
  input->post(ui::InputEvent::fingerDown(7, at));
  step(1, 1.0 / 60);
  input->post(ui::InputEvent::fingerUp(7, at));
  step(1, 1.0 / 60);
}

double difference(const Image& a, const Image& b, float x0, float y0, float x1, float y1) {
  // Pictures of different sizes give 0, the same value as identical ones.
  if (a.width != b.width || a.height != b.height || a.width == 0) return 0;
  double sum = 0;
  int n = 0;
  // The bounds are cut to whole pixels and the far edge is left out: with a height of 100, 0.25 to
  // 0.5 covers rows 25 to 49.
  for (int y = static_cast<int>(y0 * a.height); y < static_cast<int>(y1 * a.height); ++y)
    for (int x = static_cast<int>(x0 * a.width); x < static_cast<int>(x1 * a.width); ++x, ++n)
      for (int c = 0; c < 3; ++c) sum += std::abs(a.at(x, y)[c] - b.at(x, y)[c]);
  // Each pixel adds three channels, hence 3n. Two pixels that each differ by 30 in one channel
  // give 60 / 6 = 10.
  return n ? sum / (3.0 * n) : 0;
}

double mean(const Image& img, int channel, float x0, float y0, float x1, float y1) {
  double sum = 0;
  int n = 0;
  for (int y = static_cast<int>(y0 * img.height); y < static_cast<int>(y1 * img.height); ++y)
    for (int x = static_cast<int>(x0 * img.width); x < static_cast<int>(x1 * img.width); ++x, ++n)
      sum += img.at(x, y)[channel];
  return n ? sum / n : 0;
}

}  // namespace gametest
