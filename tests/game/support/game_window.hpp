// The game in a real window (GL ES 3 under Xvfb, else SDL's offscreen driver)
// for tests that take pictures: the engine the program installs, a fresh data
// folder, frames stepped at a chosen delta, screenshots read back, the player
// posed for a view. Skips cleanly (open() says why) on a machine without GL.
#pragma once

#include <memory>
#include <string>

#include "engine/app/platform_sdl.hpp"
#include "engine/runtime/runtime.hpp"
#include "tests/engine/render/gl_window.hpp"
#include "tests/support/test_world.hpp"

namespace game {
class c;
class gameplay;
}  // namespace game

namespace gametest {

// A window with GL as the render tests open one (Xvfb's display, else SDL's
// offscreen driver); null, with the reason, when this machine has none.
// `broken`: there was a display but its renderer failed (a real fault).
std::shared_ptr<engine::Platform> openGameWindow(std::string& why, bool& broken);

struct GameWindow {
  static constexpr double kDt = 0.1;  // frames of 0.1 s keep runs short

  engine::Runtime rt;
  std::shared_ptr<engine::Platform> platform;
  testsupport::TempDir data;
  std::string dir;  // where pictures go: `keepEnv`'s folder, else the temp one

  // `keepEnv` names the variable that keeps the pictures (OUTCOME_SHOTS...).
  bool open(std::string& why, bool& broken, const char* keepEnv);
  // Loads the game scene at objective `number` and starts play (0 frames of delay).
  bool play(int number, std::string& error);
  void step(int frames, double dt = kDt);
  rendertest::Image shoot(const std::string& name);
  game::gameplay& level();
  game::c& player();
  void pose(const engine::Vec3& feet, float yaw, float pitch);
  // A finger down and up on the centre of a UI object (a tap on a button).
  void tap(const engine::SceneObject& button);
};

// Mean of |a - b| over the pixels of a box (fractions of the picture).
double difference(const rendertest::Image& a, const rendertest::Image& b, float x0 = 0,
                  float y0 = 0, float x1 = 1, float y1 = 1);
// Mean of one channel over a box.
double mean(const rendertest::Image& img, int channel, float x0 = 0, float y0 = 0, float x1 = 1,
            float y1 = 1);

}  // namespace gametest
